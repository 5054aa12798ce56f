#pragma once

// How a conversion runs as a pass: its option spelling and help, how an option value becomes a
// PassRequest and a PassRequest its spelling again, the factory of its transform, and its lines
// in the manual page and the completion. Each pass is declared with its command in a file of its
// own under passes/, listed once in passes/all_passes.cpp; kuvane-batch parses, documents and
// chains passes, and the window runs its conversions, from that table alone.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/option_text.h"
#include "pass/transform.h"
#include "platform/profile.h"

namespace kuvane {

struct PassInfo;

// One pass with the values its dialog would have ended with. Each pass keeps its own type of
// values (see its file under passes/); Values<T>() throws std::bad_any_cast for
// another.
struct PassRequest {
  const PassInfo* pass = nullptr;
  std::any values;

  template <typename T>
  const T& Values() const {
    return std::any_cast<const T&>(values);
  }
};

// Whether a pass reads chunks (text mode) or changes blocks in place (binary mode).
enum class PassVariant { Line, Block };

class CharacterConversion;
class WholeLineDeletion;

// A pass's transform: the line transform of a line pass, the block transform of a block pass,
// and what its factory knows it to be beside that, for a chain that joins passes or reads counts.
struct PassTransform {
  std::unique_ptr<LineTransform> line;
  std::unique_ptr<BlockTransform> block;
  // The line transform, when all it does is apply one character map.
  const CharacterConversion* conversion = nullptr;
  // The line transform, when it deletes whole lines.
  const WholeLineDeletion* deletion = nullptr;
  // The count the transform keeps as it runs, read once the pass has completed; empty for a
  // pass that counts nothing.
  std::function<std::int64_t()> count;
};

enum class OptionValue { None, Required, Optional };

// How a pass's count (PassTransform::count) is named: the window shows it in the status bar,
// kuvane-batch's statistics name it.
struct PassCount {
  std::string_view name = {};  // kuvane-batch's name of the count: "unconverted"
  const char* status = "";     // the window's status text, UTF-8, followed by the count
};

// How the shell completion offers a pass's value.
struct ValueWords {
  enum class Form {
    Text,   // a free text: nothing is offered
    Words,  // one of `words`
    Pairs,  // a list of NAME=MODE, NAME one of `words`, MODE one of its `modes`
    List,   // a list of `words`, each at most once, or `alone` by itself
  };
  Form form = Form::Text;
  std::vector<std::string> words = {};
  std::vector<std::vector<std::string>> modes = {};
  std::string alone = {};
};

// How much of a worker's time a pass takes beside the reading and the writing of its text, as
// measured on a whole file: a light one well under that time, a heavy one about as much (a
// conversion whose characters change size, kana, tab expansion).
enum class PassCost { Light, Heavy };

struct PassInfo {
  std::string_view option = {};  // "--width"; empty for a command that runs no pass
  OptionValue value = OptionValue::None;
  std::string_view value_name = {};  // shown in the help text
  std::string_view help = {};
  // The request of the option given `value` (nullopt when the option stood alone). Throws
  // UsageError. `to_sjis` converts a text given on the command line.
  PassRequest (*parse)(const PassInfo& pass, std::optional<std::string_view> value,
                       TextConverter to_sjis) = nullptr;
  // The value text that parses back to `request`; nullopt for a pass without a value. Throws
  // UsageError when a text has no form in the locale encoding (`from_sjis`).
  std::optional<std::string> (*format)(const PassRequest& request,
                                       TextConverter from_sjis) = nullptr;
  // A fresh transform for `request`, of the pass's variant; stored lists are read from
  // `profile`. Each call gives a transform of its own, so each reader of a chain may hold one.
  PassTransform (*make)(const PassRequest& request, const PrivateProfile& profile) = nullptr;
  PassVariant variant = PassVariant::Line;
  // How the window recounts the lines after a line pass.
  Recount recount = Recount::None;
  PassCount count = {};
  PassCost cost = PassCost::Light;
  // The manual page's entry: its tag line and its text, in the page's markup.
  std::string_view manual = {};
  // The completion's candidates for the value; none for a free text or a pass without a value.
  ValueWords (*words)() = nullptr;
};

// Every pass, in the order of the help text.
const std::vector<std::reference_wrapper<const PassInfo>>& Passes();
const PassInfo* FindPass(std::string_view option);

// The workers that a run of `passes` keeps busy, for DefaultPieceSettings: two keep the reading
// and the writing going at once, and each pass adds about one worker's work (two for a heavy
// one). More only wait their turn to read and to write.
std::size_t UsefulWorkers(std::span<const PassRequest> passes);

// "--width=alpha=half,digit=half": the option that gives `request`.
std::string FormatPass(const PassRequest& request, TextConverter from_sjis);

}  // namespace kuvane
