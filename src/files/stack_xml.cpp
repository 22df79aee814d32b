// stack.xml: writer, reader and the blend-mode mapping.
#include "files/stack_xml.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vel::files {

namespace {

struct ModeOp {
    const char* mode;
    const char* op;
};

// Our modes that have an OpenRaster operation of the same effect.
constexpr ModeOp kModeOps[] = {
    {"Normal", "svg:src-over"},       {"Multiply", "svg:multiply"},
    {"Screen", "svg:screen"},         {"Darken", "svg:darken"},
    {"Lighten", "svg:lighten"},       {"Difference", "svg:difference"},
    {"Exclusion", "svg:exclusion"},   {"Overlay", "svg:overlay"},
    {"Hard Light", "svg:hard-light"}, {"Soft Light", "svg:soft-light"},
    {"Dodge", "svg:color-dodge"},     {"Burn", "svg:color-burn"},
    {"Add", "svg:plus"},
};

// The five special characters become entities and other control bytes a space; the unsigned cast
// keeps UTF-8 bytes at 0x80 and above, negative as char, from being taken for control bytes, so
// they pass unchanged.
void escape_into(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // Control characters other than tab, newline and return are not allowed in XML.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    out += ' ';
                else
                    out += c;
        }
    }
}

// Appends name="value" with a leading space; only the value is escaped, so names must be plain
// literals.
void attr(std::string& out, const char* name, const std::string& value) {
    out += ' ';
    out += name;
    out += "=\"";
    escape_into(out, value);
    out += '"';
}

// Nine significant digits in %g form drop trailing zeros: 0.5 gives "0.5", 1.0 gives "1", one
// third gives "0.333333333".
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

}  // namespace

// Exact, case-sensitive lookup: "Hard Light" gives "svg:hard-light", while "hard light" or a null
// name gives nullptr, leaving the fallback to the caller.
const char* composite_op_for_mode(const char* mode_name) {
    if (!mode_name) return nullptr;
    for (const auto& m : kModeOps)
        if (std::strcmp(m.mode, mode_name) == 0) return m.op;
    return nullptr;
}

// Each operation appears once in kModeOps, so this reverse lookup and composite_op_for_mode map
// the 13 pairs one-to-one.
const char* mode_for_composite_op(const std::string& op) {
    for (const auto& m : kModeOps)
        if (op == m.op) return m.mode;
    return nullptr;
}

std::string write_stack_xml(const Stack& stack) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<image version=\"0.0.5\"";
    attr(out, "xmlns:vel", kVelNamespace);
    attr(out, "w", std::to_string(stack.width));
    attr(out, "h", std::to_string(stack.height));
    // Resolutions appear only when positive; the reader ignores them when absent or outside
    // 1..2^20.
    if (stack.xres > 0) attr(out, "xres", std::to_string(stack.xres));
    if (stack.yres > 0) attr(out, "yres", std::to_string(stack.yres));
    out += ">\n <stack>\n";
    // Layers are held bottom first but stack.xml lists the top first, so they are written in
    // reverse; parse_stack_xml reverses them back.
    for (auto it = stack.layers.rbegin(); it != stack.layers.rend(); ++it) {
        const StackLayer& l = *it;
        out += "  <layer";
        attr(out, "name", l.name);
        attr(out, "src", l.src);
        attr(out, "x", std::to_string(l.x));
        attr(out, "y", std::to_string(l.y));
        attr(out, "visibility", l.visible ? "visible" : "hidden");
        attr(out, "opacity", number(l.opacity));
        attr(out, "composite-op", l.composite_op.empty() ? "svg:src-over" : l.composite_op);
        if (!l.blend_mode.empty()) attr(out, "vel:blend-mode", l.blend_mode);
        if (l.slot >= 0) attr(out, "vel:slot", std::to_string(l.slot));
        attr(out, "vel:alpha-lock", l.alpha_lock ? "1" : "0");
        out += "/>\n";
    }
    out += " </stack>\n</image>\n";
    return out;
}

namespace {

struct Attribute {
    std::string name;
    std::string value;
};

// A forward-only tag scanner over a byte range that need not end in a NUL; p_ never passes end_,
// and any failure abandons the rest of the text.
class XmlReader {
public:
    XmlReader(const char* p, size_t n) : p_(p), end_(p + n) {}

    // Reads the next element tag, skipping text, declarations and comments. Returns false
    // at the end of the text (`*done` true) or on malformed input (`*done` false).
    bool next_tag(std::string& name, std::vector<Attribute>& attrs, bool& closing,
                  bool& self_closing, bool& done) {
        done = false;
        for (;;) {
            while (p_ < end_ && *p_ != '<') ++p_;
            if (p_ >= end_) {
                done = true;
                return false;
            }
            // Comments and CDATA are tested before the general "<!" case so a '>' inside them does
            // not end the skip early; an unterminated one is malformed, not the end of text.
            if (starts("<!--")) {
                if (!skip_past("-->")) return false;
                continue;
            }
            if (starts("<![CDATA[")) {
                if (!skip_past("]]>")) return false;
                continue;
            }
            if (starts("<?")) {
                if (!skip_past("?>")) return false;
                continue;
            }
            if (starts("<!")) {
                if (!skip_past(">")) return false;
                continue;
            }
            break;
        }
        ++p_;  // '<'
        closing = p_ < end_ && *p_ == '/';
        if (closing) ++p_;
        if (!read_name(name)) return false;
        attrs.clear();
        self_closing = false;
        for (;;) {
            skip_space();
            if (p_ >= end_) return false;
            if (*p_ == '>') {
                ++p_;
                return true;
            }
            // A closing tag may hold only whitespace before '>', and '/' is accepted only as part
            // of "/>".
            if (*p_ == '/' && !closing) {
                if (p_ + 1 >= end_ || p_[1] != '>') return false;
                p_ += 2;
                self_closing = true;
                return true;
            }
            if (closing) return false;
            Attribute a;
            if (!read_name(a.name)) return false;
            skip_space();
            if (p_ >= end_ || *p_ != '=') return false;
            ++p_;
            skip_space();
            if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) return false;
            const char quote = *p_++;
            const char* start = p_;
            while (p_ < end_ && *p_ != quote && *p_ != '<') ++p_;
            // Stopping at '<' makes a value holding a raw '<' fail, as does an unterminated one.
            if (p_ >= end_ || *p_ != quote) return false;
            if (!unescape(start, p_, a.value)) return false;
            ++p_;
            // A 65th attribute fails the whole parse rather than being dropped.
            if (attrs.size() >= 64) return false;
            attrs.push_back(std::move(a));
        }
    }

private:
    bool starts(const char* s) const {
        const size_t n = std::strlen(s);
        return static_cast<size_t>(end_ - p_) >= n && std::memcmp(p_, s, n) == 0;
    }
    bool skip_past(const char* s) {
        const size_t n = std::strlen(s);
        for (; static_cast<size_t>(end_ - p_) >= n; ++p_)
            if (std::memcmp(p_, s, n) == 0) {
                p_ += n;
                return true;
            }
        return false;
    }
    void skip_space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }
    // Bytes at 0x80 and above count as name characters so UTF-8 names pass; nothing checks which
    // character comes first.
    static bool name_char(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == ':' || c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
    }
    bool read_name(std::string& name) {
        const char* start = p_;
        while (p_ < end_ && name_char(*p_)) ++p_;
        if (p_ == start || p_ - start > 256) return false;
        name.assign(start, p_);
        return true;
    }
    // Encodes a code point up to 0x10FFFF, which unescape ensures, in one to four bytes. Example:
    // 0xE9 is below 0x800, giving 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    static void put_utf8(std::string& out, unsigned long c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Only the five predefined entities and numeric references decode; "&nbsp;" or a lone '&'
    // fails the parse. Example: "&#x41;" gives ent "#x41", hex digits "41" and 'A'; "&#65;" gives
    // 'A' too.
    static bool unescape(const char* s, const char* e, std::string& out) {
        out.clear();
        while (s < e) {
            if (*s != '&') {
                out += *s++;
                continue;
            }
            const char* semi = static_cast<const char*>(std::memchr(s, ';', static_cast<size_t>(e - s)));
            // The ';' must lie within 12 bytes of the '&', so the entity text is at most 11 bytes.
            if (!semi || semi - s > 12) return false;
            const std::string ent(s + 1, semi);
            if (ent == "lt") out += '<';
            else if (ent == "gt") out += '>';
            else if (ent == "amp") out += '&';
            else if (ent == "quot") out += '"';
            else if (ent == "apos") out += '\'';
            else if (ent.size() >= 2 && ent[0] == '#') {
                const bool hex = ent[1] == 'x' || ent[1] == 'X';
                const std::string digits = ent.substr(hex ? 2 : 1);
                if (digits.empty()) return false;
                char* stop = nullptr;
                const unsigned long c = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
                // strtoul must consume every digit, so "&#12a;" fails, as do 0 and values beyond
                // 0x10FFFF.
                if (*stop != '\0' || c == 0 || c > 0x10FFFF) return false;
                put_utf8(out, c);
            } else {
                return false;
            }
            s = semi + 1;
        }
        return true;
    }

    const char* p_;
    const char* end_;
};

const std::string* find(const std::vector<Attribute>& attrs, const char* name) {
    for (const auto& a : attrs)
        if (a.name == name) return &a.value;
    return nullptr;
}

// A whole decimal integer within [lo, hi].
bool to_int(const std::string* s, int lo, int hi, int& out) {
    // A missing attribute (null) fails like a bad value; trailing text such as "12px" fails, and
    // out is written only on success.
    if (!s || s->empty() || s->size() > 12) return false;
    char* stop = nullptr;
    const long v = std::strtol(s->c_str(), &stop, 10);
    if (*stop != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

bool parse_stack_xml(const char* text, size_t n, Stack& out) {
    // A false return can still leave out partly filled, so it is meaningful only after true.
    out = Stack{};
    if (!text) return false;
    XmlReader reader(text, n);
    std::string name;
    std::vector<Attribute> attrs;
    bool closing = false, self_closing = false, done = false;
    bool in_image = false, seen_image = false;
    std::vector<bool> hidden_stacks;  // one entry per open <stack>, true when it hides
    int elements = 0;
    // The loop ends on end of text or malformed input; only the first sets done, which the final
    // test requires.
    while (reader.next_tag(name, attrs, closing, self_closing, done)) {
        if (++elements > 4096) return false;
        if (name == "image") {
            if (closing) {
                if (!in_image) return false;
                in_image = false;
                continue;
            }
            // A second <image> fails; w and h are required within 1..2^30, while xres and yres
            // keep their defaults when absent or out of range.
            if (seen_image) return false;
            seen_image = in_image = true;
            if (!to_int(find(attrs, "w"), 1, 1 << 30, out.width) ||
                !to_int(find(attrs, "h"), 1, 1 << 30, out.height))
                return false;
            to_int(find(attrs, "xres"), 1, 1 << 20, out.xres);
            to_int(find(attrs, "yres"), 1, 1 << 20, out.yres);
            if (self_closing) in_image = false;
            continue;
        }
        if (!in_image) continue;  // anything outside the image element is ignored
        // Each open <stack> pushes whether it hides, at most 64 deep; a self-closing one pushes
        // nothing, and an unmatched end tag fails.
        if (name == "stack") {
            if (closing) {
                if (hidden_stacks.empty()) return false;
                hidden_stacks.pop_back();
            } else if (!self_closing) {
                const std::string* vis = find(attrs, "visibility");
                if (hidden_stacks.size() >= 64) return false;
                hidden_stacks.push_back(vis && *vis == "hidden");
            }
            continue;
        }
        // Only opening or self-closing <layer> tags make layers; end tags and other elements are
        // passed over.
        if (name != "layer" || closing) continue;
        StackLayer layer;
        if (const std::string* v = find(attrs, "name")) layer.name = *v;
        const std::string* src = find(attrs, "src");
        // src is the only required layer attribute; x and y may be absent but fail the parse when
        // present and not whole numbers within 2^30 either way.
        if (!src || src->empty()) return false;
        layer.src = *src;
        if (find(attrs, "x") && !to_int(find(attrs, "x"), -(1 << 30), 1 << 30, layer.x)) return false;
        if (find(attrs, "y") && !to_int(find(attrs, "y"), -(1 << 30), 1 << 30, layer.y)) return false;
        const std::string* vis = find(attrs, "visibility");
        // Visible unless the layer or any enclosing <stack> says exactly "hidden".
        layer.visible = !(vis && *vis == "hidden");
        for (bool hidden : hidden_stacks)
            if (hidden) layer.visible = false;
        if (const std::string* op = find(attrs, "opacity")) {
            char* stop = nullptr;
            const double v = std::strtod(op->c_str(), &stop);
            // Trailing characters, infinities and NaN fail; other values are clamped, so "1.5"
            // gives 1.0 and "-0.2" gives 0.0.
            if (op->empty() || *stop != '\0' || !std::isfinite(v)) return false;
            layer.opacity = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
        }
        if (const std::string* op = find(attrs, "composite-op")) layer.composite_op = *op;
        if (const std::string* m = find(attrs, "vel:blend-mode")) layer.blend_mode = *m;
        int slot = -1;
        // A slot missing or outside 0..63 is ignored rather than failing, leaving the layer's
        // default.
        if (to_int(find(attrs, "vel:slot"), 0, 63, slot)) layer.slot = slot;
        if (const std::string* lock = find(attrs, "vel:alpha-lock")) layer.alpha_lock = *lock == "1";
        // The stack lists the top layer first; ours go bottom first.
        out.layers.insert(out.layers.begin(), std::move(layer));
        if (!self_closing) {
            // A layer element with content: its end tag follows (content is ignored).
        }
    }
    // True only when the text ended cleanly with one <image> seen and closed and every <stack>
    // closed; an image with no layers passes.
    return done && seen_image && !in_image && hidden_stacks.empty();
}

}  // namespace vel::files
