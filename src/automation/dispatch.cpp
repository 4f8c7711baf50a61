#include "automation/dispatch.h"

#include <algorithm>

namespace automation {

Args::Args(std::span<const Argument> args, CallKind kind) {
  for (const Argument& a : args)
    (a.name.empty() ? positional_ : named_).push_back(&a);
  // The value assigned by a property put travels as the last positional
  // argument; it is not one of the property's parameters.
  if (kind == CallKind::kPut && !positional_.empty()) {
    value_ = positional_.back();
    positional_.pop_back();
  }
  used_positional_.assign(positional_.size(), false);
  used_named_.assign(named_.size(), false);
}

const Argument* Args::Take(size_t position, std::string_view name) {
  // A named argument wins; should the same parameter also come by position,
  // that positional argument stays unread and `Done` reports it.
  for (size_t i = 0; i < named_.size(); ++i) {
    if (AsciiEqualsIgnoreCase(named_[i]->name, name)) {
      used_named_[i] = true;
      return named_[i];
    }
  }
  if (position < positional_.size()) {
    used_positional_[position] = true;
    return positional_[position];
  }
  return nullptr;
}

const Variant& Args::Required(size_t position, std::string_view name) {
  const Argument* a = Take(position, name);
  if (!a) throw Error::WrongArguments();
  return a->value;
}

std::optional<Variant> Args::Optional(size_t position, std::string_view name) {
  const Argument* a = Take(position, name);
  if (!a) return std::nullopt;
  return a->value;
}

const Variant& Args::Value() {
  if (!value_) throw Error::WrongArguments();
  return value_->value;
}

std::vector<Variant> Args::Rest(size_t position) {
  std::vector<Variant> rest;
  for (size_t i = position; i < positional_.size(); ++i) {
    used_positional_[i] = true;
    rest.push_back(positional_[i]->value);
  }
  return rest;
}

void Args::Done() const {
  auto all = [](const std::vector<bool>& used) {
    return std::all_of(used.begin(), used.end(), [](bool u) { return u; });
  };
  if (!all(used_positional_) || !all(used_named_))
    throw Error::WrongArguments();
}

bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace automation
