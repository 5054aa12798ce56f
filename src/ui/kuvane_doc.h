#pragma once

// The document of the view: it holds nothing. All state lives in the view's WorkFileSet.
namespace kuvane::ui {

class KuvaneDoc {
 public:
  // Sets up a fresh document; there is nothing to set up.
  bool OnNewDocument() { return true; }
};

}  // namespace kuvane::ui
