/*
 * Each handler lets its dialog edit the stored setting, then starts a line pass with a maker built
 * from that same field, so the dialog must come first.
 */
#include "convert/convert_commands.h"

#include "convert/case_conversion.h"
#include "convert/symbol_conversion.h"
#include "convert/width_conversion.h"
#include "workfiles/conversion_pass.h"

namespace kuvane {

// A false return from the dialog leaves before the pass starts, so the work files stay untouched.
void OnWidthConvert(Host& host, WorkFileSet& files, ConversionSettings& settings) {
  if (!host.RunWidthDialog(settings.WidthOptions)) return;
  RunLinePass(host, files, MakerOf<WidthConversion>(settings.WidthOptions), Recount::None);
}

void OnSymbolConvert(Host& host, WorkFileSet& files, ConversionSettings& settings) {
  if (!host.RunSymbolDialog(settings.SymbolOptions)) return;
  RunLinePass(host, files, MakerOf<SymbolConversion>(settings.SymbolOptions), Recount::None);
}

// Unlike the other three handlers, which pass Recount::None, this one requests a recount.
void OnCaseConvert(Host& host, WorkFileSet& files, ConversionSettings& settings) {
  if (!host.RunCaseDialog(settings.CaseMode)) return;
  RunLinePass(host, files, MakerOf<CaseConversion>(settings.CaseMode), Recount::ChunksRead);
}

void OnKanaConvert(Host& host, WorkFileSet& files, ConversionSettings& settings) {
  if (!host.RunKanaDialog(settings.KanaMode)) return;
  RunLinePass(host, files, MakerOf<KanaConversion>(settings.KanaMode), Recount::None);
}

}  // namespace kuvane
