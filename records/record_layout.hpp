// RecordLayout: the fixed-column layout of a text record, written in its own notation and
// checked at compile time:
//
//   constexpr RecordLayout tableRow =
//       layout<R"L((1X, I2, ".│", 1X, A13, 2X, "│", 4X, F5.0, 4X, "│"))L">;
//
// Items: "text", nX, /, Iw, Fw.d, Aw, A, rA1. A layout with a syntax error does not build.
#pragma once

// (the implementation of the notation goes here)
