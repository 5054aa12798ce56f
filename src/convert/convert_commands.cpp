#include "convert/convert_commands.h"

#include "convert/case_conversion.h"
#include "convert/symbol_conversion.h"
#include "convert/width_conversion.h"
#include "workfiles/conversion_pass.h"

namespace kuvane {

void OnWidthConvert(Host& host, WorkFileSet& files, ConversionSettings& settings) {
  WidthGroupOptions& options = settings.WidthOptions;
  WidthDialogValues values;
  values.m_nHiragana = options.hiragana;
  values.m_nKatakana = options.katakana;
  values.m_nAlpha = options.alpha;
  values.m_nDigit = options.digit;
  values.m_nOther = options.other;
  if (!host.RunWidthDialog(values)) return;
  options.hiragana = values.m_nHiragana;
  options.katakana = values.m_nKatakana;
  options.alpha = values.m_nAlpha;
  options.digit = values.m_nDigit;
  options.other = values.m_nOther;
  WidthConversion conversion(options);
  RunLinePass(host, files, conversion, Recount::None);
}

void OnSymbolConvert(Host& host, WorkFileSet& files, ConversionSettings& settings) {
  SymbolDialogValues values;
  values.m_nSw = settings.SymbolOptions;
  if (!host.RunSymbolDialog(values)) return;
  settings.SymbolOptions = values.m_nSw;
  SymbolConversion conversion(settings.SymbolOptions);
  RunLinePass(host, files, conversion, Recount::None);
}

void OnCaseConvert(Host& host, WorkFileSet& files, ConversionSettings& settings) {
  CaseDialogValues values;
  values.m_nCase = settings.CaseMode;
  if (!host.RunCaseDialog(values)) return;
  settings.CaseMode = values.m_nCase;
  CaseConversion conversion(settings.CaseMode);
  RunLinePass(host, files, conversion, Recount::ChunksRead);
}

void OnKanaConvert(Host& host, WorkFileSet& files, ConversionSettings& settings) {
  KanaDialogValues values;
  values.m_nMode = settings.KanaMode;
  if (!host.RunKanaDialog(values)) return;
  settings.KanaMode = values.m_nMode;
  KanaConversion conversion(settings.KanaMode);
  RunLinePass(host, files, conversion, Recount::None);
}

}  // namespace kuvane
