/*
 * Collects the current line in pending_ across feed calls and hands it to the sink at its line
 * feed. Once a line passes max_line_, its bytes are freed and only the overlong flag is kept.
 * deliver resets both for the next line.
 */
#include "devhost/line_reader.h"

namespace pimbel::devhost {

void LineReader::deliver(LineSink& sink) {
    if (overlong_) {
        sink.on_overlong_line();
    } else {
        std::string_view line = pending_;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        sink.on_line(line);
    }
    pending_.clear();
    overlong_ = false;
}

void LineReader::feed(std::string_view bytes, LineSink& sink) {
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view part = bytes.substr(0, end);
        if (!overlong_) {
            // A line of exactly max_line_ bytes still fits; one more byte marks it overlong.
            if (pending_.size() + part.size() > max_line_) {
                overlong_ = true;
                pending_.clear();
                pending_.shrink_to_fit();
            } else {
                pending_.append(part);
            }
        }
        if (end == std::string_view::npos) {
            return;
        }
        deliver(sink);
        bytes.remove_prefix(end + 1);
    }
}

void LineReader::finish(LineSink& sink) {
    if (overlong_ || !pending_.empty()) {
        deliver(sink);
    }
}

} // namespace pimbel::devhost
