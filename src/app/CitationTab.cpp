// The citation tab of the GUI: the citation view with its coloured pieces, showing the citation of
// a concordance line, opening its source, and the view's context menu.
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

#include "app/ClickHooks.h"
#include "app/Dialogs.h"
#include "app/Gui.h"
#include "corpus/Citation.h"
#include "corpus/Korpus.h"

namespace quillory {
namespace {

const int kCitationTab = 3;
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

void GUI::machZitatTab(QWidget* page) {
  page->setObjectName("zitattab");
  auto* info = new QLabel(text("ZTinfo"), page);
  zitat = new QTextEdit(page);
  zitat->setAcceptRichText(false);
  zitat->setLineWrapMode(QTextEdit::WidgetWidth);
  zitat->setWordWrapMode(QTextOption::WordWrap);
  zitat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  zitat->viewport()->setCursor(Qt::ArrowCursor);
  zitat->setPlainText(text("ZTInit"));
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

QMenu* GUI::ZitatTabPopup(const QPoint& globalPos) {
  return popupMenu(globalPos,
                   {{"ZTkopieren", &GUI::copy2clipboard}, {"ZToeffnen", &GUI::zitatDatei_oeffnen}});
}

void GUI::zeigZitat() {
  runsExclusively([this] {
    zitat->clear();
    const QModelIndex focus = konkliste->currentIndex();
    if (!focus.isValid() || !korpus) return;
    try {
      const Citation citation = korpus->getContext(static_cast<std::size_t>(focus.row()),
                                                   citationWidth(settings_.get("zitContextL")),
                                                   citationWidth(settings_.get("zitContextR")));
      QTextCharFormat pathFormat = coloured(Qt::blue);
      pathFormat.setProperty(kOpensSource, true);
      const QTextCharFormat plain;
      QTextCursor cursor(zitat->document());
      cursor.insertText("\n", plain);
      cursor.insertText(QString::fromStdString(korpus->zitatDateiPfad), pathFormat);
      cursor.insertText(text("ZToeffnen2"), plain);
      cursor.insertText("\n- - - - -\n\n", plain);
      cursor.insertText(QString::fromStdString(citation.before), plain);
      cursor.insertText(QString::fromStdString(citation.passage), coloured(Qt::red));
      cursor.insertText(QString::fromStdString(citation.after), plain);
      nb->setCurrentIndex(kCitationTab);
    } catch (const std::exception& error) {
      warnError(QString::fromStdString(error.what()));
    }
  });
}

void GUI::zitatDatei_oeffnen() {
  const QString path = korpus ? QString::fromStdString(korpus->zitatDateiPfad) : QString();
  if (!launcher_->start(path)) warnError(text("ErrFileOpen") + "\n\n" + path);
}

QString GUI::citationSelectionText() const {
  QString selected = zitat->textCursor().selectedText();
  selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return selected;
}

}  // namespace quillory
