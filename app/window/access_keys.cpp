/*
 * Chooses access keys for a menu by serving its captions one after another, then retrying in other
 * orders when some item is left without a key. OwnKeyIndex finds the marks already present; Serve
 * makes one full attempt for a given order, starting from those marks. AssignAccessKeys compares
 * the attempts and returns byte indexes, which WithAccessKey can turn into "&" marks.
 */
#include "app/window/access_keys.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace velmora {
namespace {

bool IsSeparator(const std::string& caption) { return caption == "-"; }

// The slot 0-35 of a key character, or -1 when the byte can be no key.
int KeySlot(unsigned char c) {
  // Both cases of a letter share a slot: "f" and "F" give 10 + 5 = 15.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return 10 + (c - 'A');
  if (c >= 'a' && c <= 'z') return 10 + (c - 'a');
  return -1;
}

// The byte index of the character that an "&" mark makes the key, or -1.
int OwnKeyIndex(const std::string& caption) {
  // Stops one byte before the end, so an "&" in last place marks nothing.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;  // a literal "&"
      continue;
    }
    return static_cast<int>(i + 1);
  }
  return -1;
}

using Taken = std::array<bool, 36>;

// Skips "&&" as a pair and returns the index in the caption as written: in "&&Go" the "G" is at 2.
int FirstFreeKey(const std::string& caption, const Taken& taken) {
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const auto c = static_cast<unsigned char>(caption[i]);
    if (c == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
      ++i;
      continue;
    }
    const int slot = KeySlot(c);  // bytes of multi-byte characters are all >= 0x80
    if (slot >= 0 && !taken[slot]) return static_cast<int>(i);
  }
  return -1;
}

struct Attempt {
  std::vector<int> keys;
  int given = 0;
};

Attempt Serve(const std::vector<std::string>& captions, const std::vector<int>& own,
              const std::vector<std::size_t>& order) {
  Attempt attempt{own, 0};
  Taken taken{};
  // Marked keys are reserved before any item is served, so even a mark far down the menu keeps its
  // letter from the items above. A mark on a character that can be no key, such as a blank,
  // reserves nothing.
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (own[i] < 0) continue;
    const int slot = KeySlot(static_cast<unsigned char>(captions[i][own[i]]));
    if (slot >= 0) taken[slot] = true;
  }
  for (std::size_t i : order) {
    const int key = FirstFreeKey(captions[i], taken);
    if (key < 0) continue;
    attempt.keys[i] = key;
    taken[KeySlot(static_cast<unsigned char>(captions[i][key]))] = true;
    ++attempt.given;
  }
  return attempt;
}

}  // namespace

std::vector<int> AssignAccessKeys(const std::vector<std::string>& captions) {
  std::vector<int> own(captions.size(), -1);
  std::vector<std::size_t> served;  // the items that want a key, in menu order
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (IsSeparator(captions[i])) continue;
    own[i] = OwnKeyIndex(captions[i]);
    if (own[i] < 0) served.push_back(i);
  }

  Attempt best = Serve(captions, own, served);
  Attempt last = best;
  std::vector<std::size_t> front;  // items moved to the front, in the order they failed
  // For "AB" and "A" the first attempt gives "A" to "AB" and leaves the second item without a key.
  // With that item in front, "A" takes "A", "AB" takes "B", and two keys are given. Every further
  // round adds at least one item to `front` and none leaves it, so the loop ends.
  for (;;) {
    std::vector<std::size_t> failed;
    for (std::size_t i : served) {
      if (last.keys[i] < 0 && std::find(front.begin(), front.end(), i) == front.end()) {
        failed.push_back(i);
      }
    }
    if (failed.empty()) break;
    front.insert(front.end(), failed.begin(), failed.end());
    std::vector<std::size_t> order = front;
    for (std::size_t i : served) {
      if (std::find(front.begin(), front.end(), i) == front.end()) order.push_back(i);
    }
    last = Serve(captions, own, order);
    // Only a larger count replaces the best attempt, so a tie keeps the earlier one.
    if (last.given > best.given) best = last;
  }
  return best.keys;
}

std::string WithAccessKey(const std::string& caption, int index) {
  // Handles -1 first, as the cast below would turn it into a huge position.
  if (index < 0 || OwnKeyIndex(caption) >= 0) return caption;  // marked already
  std::string marked = caption;
  marked.insert(static_cast<std::size_t>(index), 1, '&');
  return marked;
}

}  // namespace velmora
