#include "app/WindowCommands.h"

#include "app/Gui.h"

namespace quillory {

std::vector<WindowCommand> windowCommands() {
  const auto separator = [](const char* menu) { return WindowCommand{menu, nullptr, nullptr, {}}; };
  return {
      {"Korpus", "KorpusNew", [](GUI& gui) { gui.korpus_new(); }, QKeySequence::New},
      {"Korpus", "KorpusOpen", [](GUI& gui) { gui.korpus_open(); }, QKeySequence::Open},
      {"Korpus", "LetzteKorpora", nullptr, {}},
      separator("Korpus"),
      {"Korpus", "KorpusSave", [](GUI& gui) { gui.korpus_save(); }, QKeySequence::Save},
      separator("Korpus"),
      {"Korpus", "DateiHinzu", [](GUI& gui) { gui.datei_hinzu(); }, {}},
      {"Korpus", "AddFolder", [](GUI& gui) { gui.addFolder(); }, {}},
      {"Korpus", "WebHinzu", [](GUI& gui) { gui.WebDialog(); }, {}},
      {"Korpus", "KorpusHinzu", [](GUI& gui) { gui.korpus_import(); }, {}},
      separator("Korpus"),
      {"Korpus", "ImpKorpus", [](GUI& gui) { gui.korpus_import(); }, {}},
      separator("Korpus"),
      {"Korpus", "DateiWeg", [](GUI& gui) { gui.datei_entfernen(); }, {}},
      separator("Korpus"),
      {"Korpus", "CheckCorpus", [](GUI& gui) { gui.checkCorpus(); }, {}},
      separator("Korpus"),
      // Not every platform names a key for quitting; Ctrl+Q is the one that desktop programs share.
      {"Korpus", "Exit", [](GUI& gui) { gui.ende(); }, QKeySequence(Qt::CTRL | Qt::Key_Q)},

      {"ImpEx", "Ex2csv", [](GUI& gui) { gui.exportFreq2csv(); }, {}},
      {"ImpEx", "ExConc2csv", [](GUI& gui) { gui.exportConc2csv(); }, {}},
      {"ImpEx", "ExConc2txt", [](GUI& gui) { gui.exportConc2txt(); }, {}},
      {"ImpEx", "ExportColloc", [](GUI& gui) { gui.exportCollocates(); }, {}},
      {"ImpEx", "ExportNgrams", [](GUI& gui) { gui.exportNgrams(); }, {}},
      {"ImpEx", "KWexport", [](GUI& gui) { gui.exportKeywords(); }, {}},
      {"ImpEx", "PLexportPng", [](GUI& gui) { gui.exportPlotPng(); }, {}},
      {"ImpEx", "PLexportSvg", [](GUI& gui) { gui.exportPlotSvg(); }, {}},
      {"ImpEx", "PLexportFigures", [](GUI& gui) { gui.exportPlotFigures(); }, {}},

      {"Hilfe", "RegExpHelp", [](GUI& gui) { gui.regex_hilfe(); }, {}},
      separator("Hilfe"),
      {"Hilfe", "History", [](GUI& gui) { gui.zeigHistory(); }, {}},
      {"Hilfe", "License", [](GUI& gui) { gui.zeigLicense(); }, {}},
      separator("Hilfe"),
      {"Hilfe", "Info", [](GUI& gui) { gui.about(); }, {}},

      // The tool bar's commands that no menu holds.
      {nullptr, "FreqZeigen", [](GUI& gui) { gui.zeigWortfrequenz(); }, {}},
      // Copying has no menu of its own: window-wide, and shown in the context menus' copy entries.
      // A text field with the focus keeps Ctrl+C for itself.
      {nullptr, "Kopieren", [](GUI& gui) { gui.copy2clipboard(); }, QKeySequence::Copy},
  };
}

}  // namespace quillory
