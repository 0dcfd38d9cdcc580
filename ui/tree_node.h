#pragma once

#include <string>

namespace ui {

// One item of a tree made ready off the UI thread: a list of them in pre-order (each item after its
// parent and its parent's earlier children) is the whole tree.
struct TreeNode {
  int level = 0;  // 0 at the top; an item's level is its parent's plus one
  std::wstring text;
  int stateImage = 0;  // 0: none
  bool bold = false;
  int tag = -1;  // a number the item carries for its owner; -1: none

  bool operator==(const TreeNode&) const = default;
};

}  // namespace ui
