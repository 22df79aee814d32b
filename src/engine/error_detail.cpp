/*
 * Keeps one message buffer, the family it was recorded under and a counter of refusals. The refuse
 * function fills the buffer, tags it with the innermost open scope's family and bumps the counter.
 * A DetailScope sets the current family for its lifetime and, on exit, clears the message only
 * when no refusal happened inside it.
 */
#include "engine/error_detail.h"

#include <cstdarg>
#include <cstdio>

namespace vel::frame {
namespace {

char g_detail[kErrorDetailSize];
Family g_detail_family = Family::None;
Family g_current = Family::None;
uint64_t g_serial = 0;  // counts refusals, so that a scope sees one made inside it

}  // namespace

void refuse(const char* format, ...) noexcept {
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_detail, sizeof g_detail, format, args);
    va_end(args);
    g_detail_family = g_current;
    ++g_serial;
}

const char* error_detail() noexcept { return g_detail; }

DetailScope::DetailScope(Family family) noexcept
    : family_(family), outer_(g_current), serial_(g_serial) {
    g_current = family;
}

DetailScope::~DetailScope() {
    // A refusal in a nested scope still bumps the counter, so the outer scope keeps that message.
    if (g_serial == serial_ && g_detail_family == family_) {
        g_detail[0] = '\0';
        g_detail_family = Family::None;
    }
    g_current = outer_;
}

}  // namespace vel::frame
