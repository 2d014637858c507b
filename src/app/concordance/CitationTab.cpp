// The citation tab of the GUI: the citation view with its coloured pieces, showing the citation of
// a concordance line, opening its source, and the view's context menu.
#include "app/concordance/CitationTab.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/TabServices.h"
#include "corpus/Korpus.h"
#include "corpus/search/Citation.h"
#include "settings/Settings.h"
#include "widgets/ClickHooks.h"

namespace quillory {
namespace {

// Text with this property set opens the source on a double click (the `oeffnen` tag).
const int kOpensSource = QTextFormat::UserProperty;

QTextCharFormat coloured(const QColor& colour) {
  QTextCharFormat format;
  format.setForeground(colour);
  return format;
}

// A citation width setting as a whole number; the default width for any other text.
std::int64_t citationWidth(const std::string& setting) {
  bool isNumber = false;
  const qlonglong width = QString::fromStdString(setting).trimmed().toLongLong(&isNumber);
  return isNumber ? width : 500;
}

// Whether the character under a point of the view's viewport carries the `oeffnen` tag.
bool opensSourceAt(const QTextEdit& view, const QPoint& viewportPos) {
  const QPoint documentPos =
      viewportPos + QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
  const int position = view.document()->documentLayout()->hitTest(documentPos, Qt::ExactHit);
  if (position < 0) return false;
  QTextCursor cursor(view.document());
  cursor.setPosition(position + 1);  // the format of a position is the one of the character before
  return cursor.charFormat().boolProperty(kOpensSource);
}

}  // namespace

CitationTab::CitationTab(CorpusSession& session, const TabServices& services, QWidget* page,
                         QObject* parent)
    : QObject(parent), session_(session), services_(services) {
  page->setObjectName("zitattab");
  auto* info = new QLabel(services_.text("ZTinfo"), page);
  zitat = new QTextEdit(page);
  zitat->setAcceptRichText(false);
  zitat->setLineWrapMode(QTextEdit::WidgetWidth);
  zitat->setWordWrapMode(QTextOption::WordWrap);
  zitat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  zitat->viewport()->setCursor(Qt::ArrowCursor);
  zitat->setPlainText(services_.text("ZTInit"));
  new ClickHooks(
      zitat, this,
      [this](const QPoint& where) {
        if (opensSourceAt(*zitat, where)) zitatDatei_oeffnen();
      },
      [this](const QPoint& where) { ZitatTabPopup(where); });

  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(info);
  column->addWidget(zitat, 1);
}

QMenu* CitationTab::ZitatTabPopup(const QPoint& globalPos) {
  return services_.popupMenu(globalPos, {{"ZTkopieren", [this] { services_.copy2clipboard(); }},
                                         {"ZToeffnen", [this] { zitatDatei_oeffnen(); }}});
}

void CitationTab::zeigZitat(std::optional<ConcLine> line) {
  session_.runsExclusively([this, line = std::move(line)] {
    zitat->clear();
    if (!line || !session_.korpus()) return;
    try {
      showCitation(
          session_.korpus()->getContext(*line, citationWidth(services_.settings.get("zitContextL")),
                                        citationWidth(services_.settings.get("zitContextR"))));
    } catch (const std::exception& error) {
      services_.warnError(QString::fromStdString(error.what()));
    }
  });
}

void CitationTab::showCitation(const Citation& citation) {
  shownPath_ = QString::fromStdString(citation.path);
  const QString& path = shownPath_;
  zitat->clear();
  QTextCharFormat pathFormat = coloured(Qt::blue);
  pathFormat.setProperty(kOpensSource, true);
  const QTextCharFormat plain;
  QTextCursor cursor(zitat->document());
  cursor.insertText("\n", plain);
  cursor.insertText(path, pathFormat);
  cursor.insertText(services_.text("ZToeffnen2"), plain);
  cursor.insertText("\n- - - - -\n\n", plain);
  cursor.insertText(QString::fromStdString(citation.before), plain);
  cursor.insertText(QString::fromStdString(citation.passage), coloured(Qt::red));
  cursor.insertText(QString::fromStdString(citation.after), plain);
  services_.showTab(Tab::Citation);
}

void CitationTab::zitatDatei_oeffnen() {
  services_.openSource(session_.korpus() ? shownPath_ : QString());
}

void CitationTab::forgetSource() { shownPath_.clear(); }

QString CitationTab::citationSelectionText() const {
  QString selected = zitat->textCursor().selectedText();
  selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return selected;
}

}  // namespace quillory
