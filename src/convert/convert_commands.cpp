#include "convert/convert_commands.h"

#include "convert/case_conversion.h"
#include "convert/symbol_conversion.h"
#include "convert/width_conversion.h"
#include "workfiles/conversion_pass.h"

namespace kuvane {

void OnWidthConvert(Host& host, WorkFileSet& files, ConversionSettings& settings) {
  if (!host.RunWidthDialog(settings.WidthOptions)) return;
  WidthConversion conversion(settings.WidthOptions);
  RunLinePass(host, files, conversion, Recount::None);
}

void OnSymbolConvert(Host& host, WorkFileSet& files, ConversionSettings& settings) {
  if (!host.RunSymbolDialog(settings.SymbolOptions)) return;
  SymbolConversion conversion(settings.SymbolOptions);
  RunLinePass(host, files, conversion, Recount::None);
}

void OnCaseConvert(Host& host, WorkFileSet& files, ConversionSettings& settings) {
  if (!host.RunCaseDialog(settings.CaseMode)) return;
  CaseConversion conversion(settings.CaseMode);
  RunLinePass(host, files, conversion, Recount::ChunksRead);
}

void OnKanaConvert(Host& host, WorkFileSet& files, ConversionSettings& settings) {
  if (!host.RunKanaDialog(settings.KanaMode)) return;
  KanaConversion conversion(settings.KanaMode);
  RunLinePass(host, files, conversion, Recount::None);
}

}  // namespace kuvane
