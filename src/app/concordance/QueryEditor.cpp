/*
 * Builds a window that collects two search terms and a smallest and largest distance, and
 * separately turns such input into one expression. The constructor lays out the fields and wires
 * the start button to searchRequested; the Return and Enter keys emit the same signal, so both
 * ways take one path. The window itself never calls queryExpression: whoever receives the signal
 * reads the public fields and passes their texts on.
 */
#include "app/concordance/QueryEditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Catalogue.h"
#include "corpus/search/ConcordanceQueries.h"
#include "widgets/NumberStepBox.h"

namespace quillory {

QString queryExpression(const QString& term1, const QString& term2, const QString& min,
                        const QString& max) {
  // Each term is converted on its own before the two are joined, so a wildcard in one cannot
  // affect the other or the distance part. The bounds go on as text, unchecked here.
  return QString::fromStdString(distancePattern(wildcardTerm(term1.toStdString()),
                                                wildcardTerm(term2.toStdString()),
                                                min.toStdString(), max.toStdString()));
}

QueryEditor::QueryEditor(QWidget* parent, const Catalogue& catalogue)
    : QWidget(parent, Qt::Window) {
  // Closing destroys the window and its fields, so a pointer kept elsewhere must notice this, as
  // the QPointer qd of the concordance tab does.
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
  qAbstandMin = new NumberStepBox(0, 10, 1, 5, QString(), distance);
  qAbstandMax = new NumberStepBox(0, 10, 1, 5, QString(), distance);
  distanceRow->addWidget(qAbstandMin);
  distanceRow->addWidget(new QLabel(catalogue.text("QAbstandMin"), distance));
  distanceRow->addWidget(qAbstandMax);
  distanceRow->addWidget(new QLabel(catalogue.text("QAbstandMax"), distance));
  distanceRow->addStretch(1);

  startButton = new QPushButton(catalogue.text("QmachAusdruck"), this);
  closeButton = new QPushButton(catalogue.text("QDcancel"), this);
  // Ten digits plus one font height, measured in the button's own font, so the width follows the
  // font size.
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
  // Qt reports the main key as Key_Return and the keypad's as Key_Enter; both start the search.
  // Other keys keep their default handling.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    emit searchRequested();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace quillory
