/*
 * Builds the query window and turns its input into a regular expression. The window and
 * queryExpression don't call each other: the button and the Return key both end in
 * searchRequested, and whoever handles that signal reads the public fields and passes their texts
 * on. Closing the window deletes it, so the fields have to be read while it is still open.
 */
#include "app/QueryEditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Catalogue.h"
#include "app/NumberStepBox.h"

namespace quillory {
namespace {

// "Ha*s?" becomes "Ha\w*s\w". Neither replacement inserts the character the other one looks for,
// so the two don't disturb each other. Other regular expression signs in the term keep their
// meaning.
QString withWordWildcards(QString term) {
  term.replace(QLatin1String("*"), QLatin1String("\\w*"));
  term.replace(QLatin1String("?"), QLatin1String("\\w"));
  return term;
}

}  // namespace

// "go" and "home" with 1 and 3 give "go(\W+\w+){1,3}\W+home": one to three words, each after a
// separator, then a separator and the second term.
QString queryExpression(const QString& term1, const QString& term2, const QString& min,
                        const QString& max) {
  const QString first = withWordWildcards(term1);
  const QString second = withWordWildcards(term2);
  // This compares texts, not numbers: "0" and "0" give "go\W+home", whereas "00" takes the general
  // form below.
  if (min == QLatin1String("0") && max == QLatin1String("0"))
    return first + QLatin1String("\\W+") + second;
  return first + QLatin1String("(\\W+\\w+){") + min + QLatin1Char(',') + max +
         QLatin1String("}\\W+") + second;
}

QueryEditor::QueryEditor(QWidget* parent, const Catalogue& catalogue)
    : QWidget(parent, Qt::Window) {
  // With this attribute a pointer to the window, or to one of its fields, is invalid after
  // closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Quillory QueryEditor");

  auto* info = new QLabel(catalogue.text("QDinfo"), this);
  info->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* terms = new QGroupBox(catalogue.text("QDsuchFelder"), this);
  auto* termRows = new QGridLayout(terms);
  qAusdruck1 = new QLineEdit(terms);
  qAusdruck2 = new QLineEdit(terms);
  termRows->addWidget(qAusdruck1, 0, 0);
  termRows->addWidget(new QLabel(catalogue.text("QAusdruck1"), terms), 0, 1);
  termRows->addWidget(qAusdruck2, 1, 0);
  termRows->addWidget(new QLabel(catalogue.text("QAusdruck2"), terms), 1, 1);
  termRows->setColumnStretch(0, 1);

  auto* distance = new QGroupBox(catalogue.text("QAbstand"), this);
  auto* distanceRow = new QHBoxLayout(distance);
  // The bounds 0 and 10 limit the arrow steps; a larger number can still be typed and goes into
  // the expression as it stands.
  qAbstandMin = new NumberStepBox(0, 10, 1, 5, QString(), distance);
  qAbstandMax = new NumberStepBox(0, 10, 1, 5, QString(), distance);
  distanceRow->addWidget(qAbstandMin);
  distanceRow->addWidget(new QLabel(catalogue.text("QAbstandMin"), distance));
  distanceRow->addWidget(qAbstandMax);
  distanceRow->addWidget(new QLabel(catalogue.text("QAbstandMax"), distance));
  distanceRow->addStretch(1);

  startButton = new QPushButton(catalogue.text("QmachAusdruck"), this);
  closeButton = new QPushButton(catalogue.text("QDcancel"), this);
  closeButton->setMinimumWidth(closeButton->fontMetrics().horizontalAdvance(QString(10, '0')) +
                               closeButton->fontMetrics().height());
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(startButton);
  buttons->addStretch(1);
  buttons->addWidget(closeButton);

  auto* column = new QVBoxLayout(this);
  column->addWidget(info);
  column->addWidget(terms);
  column->addWidget(distance);
  column->addLayout(buttons);

  connect(startButton, &QPushButton::clicked, this, &QueryEditor::searchRequested);
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  qAusdruck1->setFocus();
}

void QueryEditor::keyPressEvent(QKeyEvent* event) {
  // Key_Return is the main key and Key_Enter the one on the number pad. Other keys go on to
  // QWidget for their usual handling.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    emit searchRequested();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace quillory
