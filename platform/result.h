#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tessaro::platform {

// What kind of failure it was, for a caller that acts on it (an exit status, a window's prompt).
enum class ProblemKind {
  Refused,     // the request or its input is not acceptable: a wrong value, an output over an input
  Unreadable,  // what was to be read could not be: missing, no permission, changed while read
  Unwritable,  // what was to be written could not be, or not kept: a full disk, a read-only folder
  Busy,        // another run holds it
};

// A failure as it travels above the engine: its kind, and the sentence the operator reads.
struct Problem {
  ProblemKind kind = ProblemKind::Refused;
  std::string text;
};

inline Problem Refused(std::string text) { return {ProblemKind::Refused, std::move(text)}; }
inline Problem Unreadable(std::string text) { return {ProblemKind::Unreadable, std::move(text)}; }
inline Problem Unwritable(std::string text) { return {ProblemKind::Unwritable, std::move(text)}; }

// A value, or the problem that kept it from being made. True when it holds the value.
template <typename T>
class [[nodiscard]] Result {
 public:
  // Implicit, so that a function returns its value or its problem as it is.
  Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  Result(Problem problem) : m_state(std::in_place_index<1>, std::move(problem)) {}

  explicit operator bool() const { return m_state.index() == 0; }
  T& operator*() & { return std::get<0>(m_state); }
  const T& operator*() const& { return std::get<0>(m_state); }
  T&& operator*() && { return std::get<0>(std::move(m_state)); }
  T* operator->() { return &std::get<0>(m_state); }
  const T* operator->() const { return &std::get<0>(m_state); }

  const Problem& Why() const { return std::get<1>(m_state); }

 private:
  std::variant<T, Problem> m_state;
};

// Done, or the problem that kept it from being done.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Problem problem) : m_problem(std::move(problem)) {}

  explicit operator bool() const { return !m_problem; }
  const Problem& Why() const { return *m_problem; }

 private:
  std::optional<Problem> m_problem;
};

using Done = Result<void>;

}  // namespace tessaro::platform
