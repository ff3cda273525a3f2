#include "dialog/screens.hpp"

#include <string>
#include <string_view>

#include "records/cp866.hpp"

namespace orma {

namespace {

/// One positioned text, handed over with two characters of code 0 after it, which show as two
/// blank cells in the same colours and leave the position two cells after the text.
void showAt(DisplayFacility& display, int row, int column, std::string_view cp866) {
  std::string text(cp866);
  text.append(2, '\0');
  display.setTextPosition(row, column);
  display.showText(text);
}

struct PlacedText {
  int row;
  int column;
  std::string_view text;
};

void showAll(DisplayFacility& display, std::initializer_list<PlacedText> texts) {
  for (const PlacedText& t : texts) showAt(display, t.row, t.column, t.text);
}

// ORMA-1 in italic block letters: each row begins with a block at its column; row 11 carries
// the hyphen.
constexpr PlacedText banner[] = {
    {8, 18, "▓▓   ▓▓▓▓▓▓  ▓▓▓▓▓   ▓▓   ▓▓    ▓▓      ▓▓ "_cp},
    {9, 22, "▓▓  ▓▓  ▓▓  ▓▓  ▓▓▓ ▓▓▓   ▓▓▓▓    ▓▓▓"_cp},
    {10, 21, "▓▓  ▓▓  ▓▓  ▓▓  ▓▓▓▓▓▓▓  ▓▓  ▓▓     ▓▓ "_cp},
    {11, 20, "▓▓  ▓▓  ▓▓▓▓▓   ▓▓ ▓ ▓▓  ▓▓▓▓▓▓ ═══  ▓▓   "_cp},
    {12, 19, "▓▓  ▓▓  ▓▓ ▓▓   ▓▓   ▓▓  ▓▓  ▓▓       ▓▓ "_cp},
    {13, 19, "▓▓▓▓▓▓  ▓▓  ▓▓  ▓▓   ▓▓  ▓▓  ▓▓     ▓▓▓▓▓  "_cp},
};

}  // namespace

void showTitleScreen(DisplayFacility& display) {
  display.clearScreen();
  display.setTextColour(Colour::lightGreen);
  showAt(display, 4, 25, "КАФЕДРА АРХИТЕКТУРЫ ТЕРК"_cp);
  display.setTextColour(Colour::lightMagenta);
  showAt(display, 6, 33, "ПРОГРАММА"_cp);
  display.setTextColour(Colour::white);
  for (const PlacedText& row : banner) showAt(display, row.row, row.column, row.text);
  display.setTextColour(Colour::lightMagenta);
  showAll(display, {{16, 26, " ИЗОЛЯЦИЯ ВОЗДУШНОГО ШУМА"_cp},
                    {17, 20, "ОДНОСЛОЙНЫМИ ОГРАЖДАЮЩИМИ КОНСТРУКЦИЯМИ"_cp}});
  // The version band: black on background 15, which text mode shows as light grey.
  display.setBackgroundColour(Colour::white);
  display.setTextColour(Colour::black);
  showAt(display, 24, 42, "  версия 1 * февраль  1994 (учебная)"_cp);
}

void showInformationScreen(DisplayFacility& display) {
  // The blank cells take the text colour in force: black after the title screen, white after
  // the closing menu.
  display.setBackgroundColour(Colour::lightGrey);
  display.clearScreen();
  display.setBackgroundColour(Colour::black);
  display.setTextColour(Colour::lightMagenta);
  showAll(display, {{6, 21, "╔════════════════════════════╗"_cp},
                    {7, 21, "║ ПРОГРАММА   \" O R M A - 1\" ║"_cp},
                    {8, 21, "╚════════════════════════════╜"_cp}});
  display.setTextColour(Colour::lightCyan);
  showAll(display, {{13, 21, " - РАСЧЕТ    И    ПОСТРОЕНИЕ    "_cp},
                    {14, 21, "   ЧАСТОТНОЙ  ХАРАКТЕРИСТИКИ    "_cp},
                    {15, 21, "   ИЗОЛЯЦИИ  ВОЗДУШНОГО ШУМА    "_cp},
                    {16, 21, " - ОПРЕДЕЛЕНИЕ ИНДЕКСА ИЗОЛЯЦИИ "_cp},
                    {17, 21, "   ВОЗДУШНОГО ШУМА  Iв          "_cp}});
  display.setTextColour(Colour::white);
  showAll(display, {{21, 17, " ПРОГРАММА  РАБОТАЕТ В  ДИАЛОГОВОМ РЕЖИМЕ "_cp},
                    {22, 17, "    ДЛЯ   ВВОДА   ИСХОДНЫХ    ДАННЫХ      "_cp},
                    {23, 17, "   НАБЕРИТЕ НА КЛАВИАТУРЕ НУЖНУЮ ЦИФРУ    "_cp},
                    {24, 17, "    И ЗАТЕМ НАЖМИТЕ КЛАВИШУ \" ENTER \"     "_cp}});
}

void showFinishedScreen(DisplayFacility& display) {
  // Cleared in the text colour in force (light grey after the chart), so the closing menu
  // shows light grey on magenta.
  display.setBackgroundColour(Colour::magenta);
  display.clearScreen();
  display.setBackgroundColour(Colour::black);
  display.setTextColour(Colour::white);
  showAt(display, 7, 21, "           РАСЧЕТ ЗАКОНЧЕН            "_cp);
}

}  // namespace orma
