#include "commands/source_encoding_questions.h"

#include "workfiles/texts.h"

namespace kuvane {

using encoding::TextEncoding;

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
  host.ShowMessage(TranscodeFailureText(failure, stopped), texts::kConvertCaption, Buttons::Ok,
                   Icon::Stop);
}

}  // namespace kuvane
