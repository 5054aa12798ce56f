#include "commands/source_encoding_questions.h"

#include <cstdint>

#include "commands/file_texts.h"

namespace kuvane {

using encoding::TextEncoding;
using encoding::TranscodeReport;

std::optional<TextEncoding> AskSourceEncoding(Host& host, const std::string& path) {
  const TextEncoding found = DetectSourceEncoding(path);
  if (found == encoding::kShiftJis) return found;
  const std::string text = std::string(texts::kOtherEncoding) +
                           std::string(EncodingDisplayName(found)) + texts::kOtherEncodingQuestion;
  switch (host.ShowMessage(text, texts::kEncodingCaption, Buttons::YesNoCancel, Icon::None)) {
    case Reply::Yes:
      return found;
    case Reply::No:
      return encoding::kShiftJis;
    default:
      return std::nullopt;
  }
}

std::optional<TextEncoding> AskSaveEncoding(Host& host, TextEncoding source) {
  const std::string text = std::string(texts::kSaveEncoding) +
                           std::string(EncodingDisplayName(source)) + texts::kSaveEncodingQuestion;
  switch (host.ShowMessage(text, texts::kEncodingCaption, Buttons::YesNoCancel, Icon::None)) {
    case Reply::Yes:
      return source;
    case Reply::No:
      return encoding::kShiftJis;
    default:
      return std::nullopt;
  }
}

void ShowTranscodeFailure(Host& host, const TranscodeFailure& failure, const char* stopped) {
  const TranscodeReport& report = failure.report();
  std::string text =
      std::string(EncodingDisplayName(failure.to())) + texts::kCannotConvertTo + stopped;
  for (const encoding::TranscodeProblem& p : report.problems) {
    text += std::to_string(p.line) + texts::kLine + std::to_string(p.column) + texts::kColumn;
    if (p.kind == encoding::TranscodeProblem::Kind::Unmappable)
      text += CharacterText(p.character);
    else
      text += std::string(texts::kInvalidBytes) + BytesText(p.bytes);
    text += '\n';
  }
  const auto listed = static_cast<std::int64_t>(report.problems.size());
  if (report.problem_count > listed)
    text += texts::kMoreProblems + std::to_string(report.problem_count - listed) +
            texts::kMoreProblemsEnd;
  host.ShowMessage(text, texts::kConvertCaption, Buttons::Ok, Icon::Stop);
}

}  // namespace kuvane
