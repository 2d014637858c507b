// ConcordanceRows: the rows of the concordance list, one per line of the store's last
// concordance, in its order, so that a row's position is its line's index in concListe. The model
// keeps copies of the lines (which share their texts with the store's) and makes a row's text
// only when it is asked for, so that a concordance of a million lines shows at once. The rows
// stay as they are when the store clears its results, until the next fill or clear.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

#include "corpus/Korpus.h"

namespace quillory {

// A concordance line as the list shows it, a KWIC line: links, padded on its left with spaces to
// leftWidth characters when it is shorter (so that every hit starts in the same column), then
// with mark: markL, the hit in capitals (full Unicode upper-casing, so "ß" becomes "SS"), markR
// and rechts; without: the hit and rechts as they are. Every white-space character (WhiteSpace.h)
// becomes one space, so that a row takes as many columns as it has characters; nothing else is
// changed. Only the list shows rows so; exports keep their own rules.
QString concordanceRowText(const ConcLine& line, bool mark, const QString& markL,
                           const QString& markR, int leftWidth = 0);

class ConcordanceRows : public QAbstractListModel {
  Q_OBJECT

 public:
  // `heading` is the one column's heading.
  ConcordanceRows(const QString& heading, QObject* parent);

  // leftWidth: the width of the left context asked for, in characters (concordanceRowText).
  void setLines(const std::vector<ConcLine>& lines, bool mark, const QString& markL,
                const QString& markR, int leftWidth = 0);
  void clear();
  // The text of a row (concordanceRowText); row is within rowCount().
  QString rowText(int row) const;
  // The text of the row with the most UTF-16 units (the first of them), found without making the
  // text of every row; empty when there are no rows.
  QString longestRowText() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QString heading_;
  std::vector<ConcLine> lines_;
  bool mark_ = false;
  QString markL_;
  QString markR_;
  int leftWidth_ = 0;
};

}  // namespace quillory
