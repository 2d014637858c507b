// QueryEditor: the query builder window ("Quillory QueryEditor"). Two search terms with the
// wildcards * and ?, and the smallest and largest number of words between them, become one
// regular expression (queryExpression) for the concordance search.
//
// The window is not modal, deletes itself when closed and belongs to its parent window. It only
// collects the input: "Start search" and the Return key anywhere in it emit searchRequested; the
// GUI builds the expression and searches (GUI::query_machen).
#pragma once

#include <QString>
#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace quillory {

class Catalogue;
class NumberStepBox;

// The expression of two terms: each made a wildcard term and both joined by the distance pattern
// of min and max (corpus/search/ConcordanceQueries.h).
QString queryExpression(const QString& term1, const QString& term2, const QString& min,
                        const QString& max);

class QueryEditor : public QWidget {
  Q_OBJECT

 public:
  // Texts come from the catalogue, which must outlive the window.
  QueryEditor(QWidget* parent, const Catalogue& catalogue);

  QLineEdit* qAusdruck1;
  QLineEdit* qAusdruck2;
  NumberStepBox* qAbstandMin;
  NumberStepBox* qAbstandMax;
  QPushButton* startButton;
  QPushButton* closeButton;

 signals:
  void searchRequested();

 protected:
  // The Return key anywhere in the window that its widget leaves unused asks for the search.
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quillory
