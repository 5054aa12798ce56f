#pragma once

// A Host whose user is a script: each question takes the next scripted answer, and every call
// is recorded so that a test can check what the user was shown, in order. A question that has
// no scripted answer fails the test.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "app/host.h"

namespace kuvane::testing {

struct MessageRecord {
  std::string text;
  std::string caption;
  Buttons buttons;
  Icon icon;
};

class ScriptedHost : public Host {
 public:
  // --- the script ---
  ScriptedHost& Answer(Reply reply) {
    replies.push_back(reply);
    return *this;
  }
  ScriptedHost& ChooseFile(std::optional<FileChoice> choice) {
    file_choices.push_back(std::move(choice));
    return *this;
  }
  // A dialog step: given the preselected values, sets the controls and returns true for OK.
  template <typename Values>
  using DialogStep = std::function<bool(Values&)>;
  std::deque<DialogStep<WidthGroupOptions>> width_dialogs;
  std::deque<DialogStep<SymbolGroupOptions>> symbol_dialogs;
  std::deque<DialogStep<std::int16_t>> case_dialogs;  // the case mode
  std::deque<DialogStep<std::int16_t>> kana_dialogs;  // the kana mode
  std::deque<DialogStep<std::monostate>> unify_codes_dialogs;
  std::deque<DialogStep<std::int16_t>> jis_x0208_dialogs;  // the width of letters and digits
  std::deque<DialogStep<DashOptions>> dash_dialogs;
  std::deque<DialogStep<std::int16_t>> tab_width_dialogs;  // the tab width
  std::deque<DialogStep<CipherDialogValues>> cipher_dialogs;
  std::deque<DialogStep<DelListDialogModel>> del_list_dialogs;
  // The steps of dialog kKind, in order; a new kind adds its queue here.
  template <DialogKind kKind>
  std::deque<DialogStep<DialogValues<kKind>>>& Steps() {
    using enum DialogKind;
    if constexpr (kKind == Width) return width_dialogs;
    if constexpr (kKind == Symbols) return symbol_dialogs;
    if constexpr (kKind == Case) return case_dialogs;
    if constexpr (kKind == Kana) return kana_dialogs;
    if constexpr (kKind == UnifyCodes) return unify_codes_dialogs;
    if constexpr (kKind == JisX0208) return jis_x0208_dialogs;
    if constexpr (kKind == Dashes) return dash_dialogs;
    if constexpr (kKind == TabWidth) return tab_width_dialogs;
    if constexpr (kKind == Cipher) return cipher_dialogs;
    if constexpr (kKind == DeletionList) return del_list_dialogs;
  }

  std::deque<Reply> replies;
  std::deque<std::optional<FileChoice>> file_choices;

  // --- what happened ---
  // One line per call, in order: "message", "beep", "open-dialog", "save-dialog", "wait+",
  // "wait-", "caption", "pane1", "repaint+erase", "dialog-width", ...
  std::vector<std::string> calls;
  std::vector<MessageRecord> messages;
  std::vector<std::string> filters;  // the filter strings the file dialogs were given
  std::string caption;
  std::string panes[4];
  int beeps = 0;
  int repaints = 0;
  int erased_repaints = 0;
  int wait_depth = 0;

  Reply ShowMessage(std::string_view text, std::string_view caption_text, Buttons buttons,
                    Icon icon) override {
    calls.push_back("message");
    messages.push_back({std::string(text), std::string(caption_text), buttons, icon});
    if (buttons == Buttons::Ok) return Reply::Ok;
    if (replies.empty()) {
      ADD_FAILURE() << "unscripted question: " << text;
      return Reply::No;
    }
    Reply reply = replies.front();
    replies.pop_front();
    return reply;
  }
  void Beep() override {
    calls.push_back("beep");
    ++beeps;
  }
  std::optional<FileChoice> ChooseFileToOpen(std::string_view filter) override {
    calls.push_back("open-dialog");
    return NextFile(filter);
  }
  std::optional<FileChoice> ChooseFileToSave(std::string_view filter) override {
    calls.push_back("save-dialog");
    return NextFile(filter);
  }
  void BeginWaitCursor() override {
    calls.push_back("wait+");
    ++wait_depth;
  }
  void EndWaitCursor() override {
    calls.push_back("wait-");
    --wait_depth;
  }
  void SetCaption(std::string_view text) override {
    calls.push_back("caption");
    caption = text;
  }
  void SetStatusPane(int pane, std::string_view text) override {
    calls.push_back("pane" + std::to_string(pane));
    if (pane >= 0 && pane < 4) panes[pane] = text;
  }
  void RequestRepaint(bool erase) override {
    calls.push_back(erase ? "repaint+erase" : "repaint");
    ++repaints;
    if (erase) ++erased_repaints;
  }
  bool RunDialog(const DialogRequest& request) override {
    return std::visit([this](auto dialog) { return Run(dialog); }, request);
  }

  void ShowReport(std::string_view caption_text, std::string_view heading,
                  const std::vector<ReportRow>& rows) override {
    calls.push_back("report");
    reports.push_back({std::string(caption_text), std::string(heading), rows});
  }
  struct ReportRecord {
    std::string caption;
    std::string heading;
    std::vector<ReportRow> rows;
  };
  std::vector<ReportRecord> reports;

  // Script helpers for the common dialog endings.
  template <typename Values>
  static DialogStep<Values> Ok(std::function<void(Values&)> set) {
    return [set](Values& v) {
      set(v);
      return true;
    };
  }
  template <typename Values>
  static DialogStep<Values> Cancel() {
    return [](Values&) { return false; };
  }

 private:
  std::optional<FileChoice> NextFile(std::string_view filter) {
    filters.emplace_back(filter);
    if (file_choices.empty()) {
      ADD_FAILURE() << "unscripted file dialog";
      return std::nullopt;
    }
    auto choice = std::move(file_choices.front());
    file_choices.pop_front();
    return choice;
  }
  // Records "dialog-" and the dialog's name, then takes the next step of its kind.
  template <typename Request>
  bool Run(Request dialog) {
    const std::string name = std::string("dialog-") + Request::kName;
    calls.push_back(name);
    auto& steps = Steps<Request::kKind>();
    if (steps.empty()) {
      ADD_FAILURE() << "unscripted " << name;
      return false;
    }
    auto step = std::move(steps.front());
    steps.pop_front();
    using Values = std::remove_pointer_t<decltype(dialog.values)>;
    if constexpr (std::is_copy_constructible_v<Values>) {
      Values working = *dialog.values;  // a cancelled dialog leaves the values as they were
      if (!step(working)) return false;
      *dialog.values = working;
      return true;
    } else {
      return step(*dialog.values);  // a model edited while the dialog is open
    }
  }
};

}  // namespace kuvane::testing
