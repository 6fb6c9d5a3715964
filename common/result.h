#pragma once

#include <QString>

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace listra {

// A failure the user may be told about: one readable sentence, no code.
struct Error {
    QString message;
};

// A value or the reason there is none; the project's stand-in for std::expected.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : _state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : _state(std::in_place_index<1>, std::move(error)) {}

    [[nodiscard]] bool ok() const { return _state.index() == 0; }
    explicit operator bool() const { return ok(); }

    [[nodiscard]] T &value() & { assert(ok()); return std::get<0>(_state); }
    [[nodiscard]] const T &value() const & { assert(ok()); return std::get<0>(_state); }
    [[nodiscard]] T &&value() && { assert(ok()); return std::get<0>(std::move(_state)); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }

    [[nodiscard]] const Error &error() const { assert(!ok()); return std::get<1>(_state); }
    [[nodiscard]] QString errorMessage() const { return ok() ? QString() : error().message; }

private:
    std::variant<T, Error> _state;
};

// The result of an operation that yields nothing but can fail.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : _error(std::move(error)) {}

    [[nodiscard]] bool ok() const { return !_error.has_value(); }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const Error &error() const { assert(!ok()); return *_error; }
    [[nodiscard]] QString errorMessage() const { return ok() ? QString() : _error->message; }

private:
    std::optional<Error> _error;
};

} // namespace listra
