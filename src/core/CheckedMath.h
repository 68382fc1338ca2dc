// Arithmetic on numbers that came from outside (packets, layout and HTML text, data files,
// settings, option tables) before their range is known. A server or a damaged file can send any
// 32-bit value, and a plain `id + 0x4000` or `value * 10 + digit` on one of them is undefined
// behaviour in C++. These helpers give the in-range result unchanged and a defined answer out of
// range: "no result" for the checked forms, the type's limit for the saturating ones (which is
// what the C library's strtol does with too many digits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

// a + b, or nothing when the sum does not fit in T.
template <typename T>
[[nodiscard]] constexpr std::optional<T> CheckedAdd(T a, T b)
{
    static_assert(std::is_integral_v<T>);
    T sum{};
    if (__builtin_add_overflow(a, b, &sum))
        return std::nullopt;
    return sum;
}

// a * b, or nothing when the product does not fit in T.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
template <typename T>
[[nodiscard]] constexpr std::optional<T> CheckedMul(T a, T b)
{
    static_assert(std::is_integral_v<T>);
    T product{};
    if (__builtin_mul_overflow(a, b, &product))
        return std::nullopt;
    return product;
}

// a + b held at the limits of T.
template <typename T>
[[nodiscard]] constexpr T SaturatingAdd(T a, T b)
{
    static_assert(std::is_integral_v<T>);
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    if constexpr (std::is_signed_v<T>)
        return b < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    else
        return std::numeric_limits<T>::max();
}

// a - b held at the limits of T.
template <typename T>
[[nodiscard]] constexpr T SaturatingSub(T a, T b)
{
    static_assert(std::is_integral_v<T>);
    T difference{};
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    if constexpr (std::is_signed_v<T>)
        return b > 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    else
        return T{0};
}

// a * b held at the limits of T.
template <typename T>
[[nodiscard]] constexpr T SaturatingMul(T a, T b)
{
    static_assert(std::is_integral_v<T>);
    T product{};
    if (!__builtin_mul_overflow(a, b, &product))
        return product;
    if constexpr (std::is_signed_v<T>)
        return (a < 0) != (b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    else
        return std::numeric_limits<T>::max();
}

// A wide value brought into int32_t, held at its limits.
[[nodiscard]] constexpr int32_t ClampToInt32(int64_t value)
{
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// value * 10 + digit (0-9) held at INT32_MAX: the step of a decimal reader that takes as many
// digits as the text has.
[[nodiscard]] constexpr int32_t AppendDecimalDigit(int32_t value, int32_t digit)
{
    return SaturatingAdd(SaturatingMul(value, int32_t{10}), digit);
}

// An optional sign and the decimal digits after it, held at the limits of int32_t. `end`, when
// given, receives the index after the last digit (0 when there was no digit).
template <typename Char>
[[nodiscard]] constexpr int32_t ParseDecimalSaturating(std::basic_string_view<Char> text, size_t* end = nullptr)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == Char('-') || text[i] == Char('+')))
        negative = text[i++] == Char('-');
    const size_t first = i;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= Char('0') && text[i] <= Char('9'); ++i)
        if (value <= int64_t{1} << 32)
            value = value * 10 + (text[i] - Char('0'));
    if (end != nullptr)
        *end = i == first ? 0 : i;
    return ClampToInt32(negative ? -value : value);
}

inline int32_t ParseDecimalSaturating(std::string_view text, size_t* end = nullptr)
{
    return ParseDecimalSaturating<char>(text, end);
}

inline int32_t ParseDecimalSaturating(std::u16string_view text, size_t* end = nullptr)
{
    return ParseDecimalSaturating<char16_t>(text, end);
}

// What std::atoi reads (leading blanks, a sign, digits), with a value past int32_t held at its
// limit: std::atoi's result is undefined there.
inline int32_t AtoiSaturating(const char* text)
{
    return text == nullptr ? 0 : ClampToInt32(std::strtoll(text, nullptr, 10));
}
