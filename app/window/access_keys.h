#pragma once
// Automatic access keys of a menu: each item without a key of its own gets the
// first character of its caption that no earlier item has taken.
#include <string>
#include <vector>

namespace velmora {

// For each caption (UTF-8, "-" a separator), the byte index of the character
// chosen as its access key, or -1 for none. Keys are the digits and the
// letters A to Z, compared in upper case; spaces, marks and characters beyond
// ASCII are passed over. A caption that carries its own "&" mark keeps that key
// ("&&" stands for a plain "&"). When an item finds no free character the menu
// is served again with the items that failed first, each item moved to the
// front at most once, and the attempt that gave the most keys is kept.
std::vector<int> AssignAccessKeys(const std::vector<std::string>& captions);

// The caption with "&" placed before byte `index`; unchanged for -1 and for a
// caption that carries its own mark.
std::string WithAccessKey(const std::string& caption, int index);

}  // namespace velmora
