// Compiled by the build's layout checks, never linked: LAYOUT_CASE 0 is a good layout that must
// build; every other case is a layout with one fault that must not.
#include "records/record_layout.hpp"

#ifndef LAYOUT_CASE
#error "LAYOUT_CASE selects the layout to compile"
#endif

#if LAYOUT_CASE == 0
constexpr orma::RecordLayout checked = orma::layout<R"L((1X, I2, ".│", 1X, A13, F5.0, 80A1))L">;
static_assert(checked.size() == 7);
#elif LAYOUT_CASE == 1
constexpr orma::RecordLayout checked = orma::layout<R"L((1X, I2, ".│, 1X, A13))L">;
#elif LAYOUT_CASE == 2
constexpr orma::RecordLayout checked = orma::layout<R"L((1X, J2))L">;
#elif LAYOUT_CASE == 3
constexpr orma::RecordLayout checked = orma::layout<R"L((12X, F5, " [м]"))L">;
#elif LAYOUT_CASE == 4
constexpr orma::RecordLayout checked = orma::layout<R"L(("цена в €"))L">;
#elif LAYOUT_CASE == 5
constexpr orma::RecordLayout checked = orma::layout<R"L((1X I2))L">;
#endif

int main() { return static_cast<int>(checked.size()); }
