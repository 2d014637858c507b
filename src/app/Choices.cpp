/*
 * Holds the entries of two menus as function-local statics: each list is built on the first call
 * and then handed out by constant reference, so callers share one list.
 */
#include "app/Choices.h"

namespace quillory {

// The labels are fixed text and do not pass through the message catalogue.
const std::vector<Choice>& encodingChoices() {
  static const std::vector<Choice> choices = {
      {"UTF-8 (Unicode)", "utf_8"},
      {"UTF-16 (Unicode)", "utf_16"},
      {"ISO-8859-1 (Latin-1)", "iso8859_1"},
      {"ISO-8859-2 (Latin-2)", "iso8859_2"},
      {"ISO-8859-5 (Cyrillic)", "iso8859_5"},
      {"ISO-8859-6 (Arabic)", "iso8859_6"},
      {"ISO-8859-7 (Greek)", "iso8859_7"},
      {"ISO-8859-8 (Hebrew)", "iso8859_8"},
      {"ISO-8859-9 (Turkish)", "iso8859_9"},
      {"CP1252 (ANSI, WinLatin-1)", "cp1252"},
      {"CP1250 (WinLatin-2)", "cp1250"},
      {"CP1251 (WinCyrillic)", "cp1251"},
      {"CP1254 (WinTurkish)", "cp1254"},
      {"CP1255 (WinHebrew)", "cp1255"},
      {"CP1256 (WinArabic)", "cp1256"},
      {"CP850 (MS DOS)", "cp850"},
      {"KOI 8 R (Russian)", "koi8_r"},
      {"GB 2312 (Simplified Chinese)", "gb2312"},
      {"BIG 5 (Traditional Chinese)", "big5"},
  };
  return choices;
}

// Each label is the language's own name, such as Deutsch for de, so it stays the same whichever
// language is active.
const std::vector<Choice>& languageChoices() {
  static const std::vector<Choice> choices = {
      {"Deutsch", "de"},   {"English", "en"},  {"Nederlands", "nl"}, {"Español", "es"},
      {"Português", "pt"}, {"Français", "fr"}, {"Italiano", "it"},   {"Català", "ca"},
      {"Galego", "gl"},    {"Suomi", "fi"},    {"Polski", "po"},     {"Čeština", "cs"},
      {"Türkçe", "tr"},
  };
  return choices;
}

}  // namespace quillory
