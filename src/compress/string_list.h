// An ordered list of strings, each with an optional attached object, as the archive operations
// and the setup pass file names around. Objects are shared: clearing the list drops its
// references, and whoever else holds one keeps the object.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wendrix {

// Base of objects that can be attached to list entries.
class TObject {
 public:
  virtual ~TObject() = default;
};

// Equal when the texts differ at most in the case of ASCII letters.
inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

inline std::string UpperCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

class TStringList {
 public:
  struct Entry {
    std::string text;
    std::shared_ptr<TObject> object;
  };

  int Count() const { return static_cast<int>(entries_.size()); }
  const std::string& operator[](int i) const { return entries_.at(static_cast<size_t>(i)).text; }
  std::string& Strings(int i) { return entries_.at(static_cast<size_t>(i)).text; }
  TObject* Objects(int i) const { return entries_.at(static_cast<size_t>(i)).object.get(); }
  const std::shared_ptr<TObject>& ObjectRef(int i) const { return entries_.at(static_cast<size_t>(i)).object; }

  int Add(std::string text, std::shared_ptr<TObject> object = nullptr) {
    entries_.push_back({std::move(text), std::move(object)});
    return Count() - 1;
  }
  void Delete(int i) { entries_.erase(entries_.begin() + i); }
  void Clear() { entries_.clear(); }
  // Index of the first entry equal to text ignoring ASCII case, or -1.
  int IndexOf(std::string_view text) const {
    for (int i = 0; i < Count(); ++i)
      if (SameText(entries_[static_cast<size_t>(i)].text, text)) return i;
    return -1;
  }

  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace wendrix
