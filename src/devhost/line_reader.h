// Splits a byte stream into lines for the stdio transport. A line longer than the limit is
// dropped as it streams in (never held whole) and reported once when its line feed arrives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pimbel::devhost {

class LineSink {
public:
    virtual void on_line(std::string_view line) = 0;
    virtual void on_overlong_line() = 0;

protected:
    ~LineSink() = default;
};

class LineReader {
public:
    // Lines of up to max_line bytes (without the line feed) are delivered.
    explicit LineReader(std::size_t max_line) : max_line_(max_line) {}

    // Delivers every line completed by bytes, without its line feed or a carriage return before it.
    void feed(std::string_view bytes, LineSink& sink);
    // At the end of input: a last line without a line feed still counts.
    void finish(LineSink& sink);

private:
    void deliver(LineSink& sink);

    std::size_t max_line_;
    std::string pending_;
    bool overlong_ = false;
};

} // namespace pimbel::devhost
