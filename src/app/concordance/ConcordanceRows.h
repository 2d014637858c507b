// ConcordanceRows: the rows of the concordance list, one per line of the concordance it was given,
// in its order, so that a row's position is its line's index in lines(). The model owns the lines
// and makes a row's text only when it is asked for, so that a concordance of a million lines shows
// at once. Besides its text, a row holds its three cells (the roles below) for the list's drawing
// of KWIC lines.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

#include "corpus/Korpus.h"

namespace quillory {

// The text of a concordance row, a KWIC line in the order of its characters, as copying takes
// it: links, padded on its left with spaces to leftWidth characters when it is shorter (so that
// every hit starts in the same column in a font of equal widths), then with mark: markL, the hit
// in capitals (full Unicode upper-casing, so "ß" becomes "SS"), markR and rechts; without: the hit
// and rechts as they are. Every white-space character (WhiteSpace.h) becomes one space, so that a
// row takes as many columns as it has characters; nothing else is changed. The list draws a row
// from its cells (the roles below); exports keep their own rules.
QString concordanceRowText(const ConcLine& line, bool mark, const QString& markL,
                           const QString& markR, int leftWidth = 0);

class ConcordanceRows : public QAbstractListModel {
  Q_OBJECT

 public:
  // The item data roles of a row's cells as the list draws them (KwicLineDelegate): links, the
  // hit (with mark: markL, the hit in capitals, markR) and rechts, each with every white-space
  // character as one space, nothing padded.
  enum CellRole { BeforeRole = Qt::UserRole + 1, HitRole, AfterRole };
  // The rows whose cells have the most UTF-16 units, one for each kind of cell (the first of
  // rows as long); -1 each when there are no rows.
  struct LongestRows {
    int before = -1;
    int hit = -1;
    int after = -1;
  };

  // `heading` is the one column's heading.
  ConcordanceRows(const QString& heading, QObject* parent);

  // leftWidth: the width of the left context asked for, in characters (concordanceRowText).
  void setLines(std::vector<ConcLine> lines, bool mark, const QString& markL, const QString& markR,
                int leftWidth = 0);
  void clear();
  // The lines of the rows, in their order.
  const std::vector<ConcLine>& lines() const { return lines_; }
  // The text of a row (concordanceRowText); row is within rowCount().
  QString rowText(int row) const;
  // Found without making the cells of every row.
  LongestRows longestRows() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const ConcLine& line(const QModelIndex& index) const {
    return lines_[static_cast<std::size_t>(index.row())];
  }

  QString heading_;
  std::vector<ConcLine> lines_;
  bool mark_ = false;
  QString markL_;
  QString markR_;
  int leftWidth_ = 0;
};

}  // namespace quillory
