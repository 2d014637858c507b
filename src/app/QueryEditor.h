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

// The expression of two terms: in each, every "*" becomes "\w*" and then every "?" becomes "\w",
// all else stays as typed. With min and max both exactly "0": term1 "\W+" term2; otherwise term1
// "(\W+\w+){" min "," max "}\W+" term2, the texts of min and max as they stand.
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
