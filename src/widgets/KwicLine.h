// KwicLine: one concordance line drawn as three cells, the context before the hit, the hit and
// the context after it, so that the hits of a list stand in one column whatever script the lines
// are written in.
//
// Each cell is a paragraph of its own (a QTextLayout), laid out in the direction of the line, so
// that the bidirectional resolution of one cell never reorders text across the hit. A line that
// reads left to right has the context before on the left; a line that reads right to left is
// mirrored: the context before stands on the right of the hit, as its readers read it.
//
// A context is drawn cut to the kShownContext characters next to the hit (and a hit to its first
// kShownContext characters), with an ellipsis where it is cut, so that lines with very long
// contexts are drawn at all and keep the hit within reach. Only the drawing cuts: the texts handed
// in are not changed.
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

class QPainter;

namespace quillory {

// The characters (UTF-16 units) of a context, or of a hit, that a line draws at most.
inline constexpr qsizetype kShownContext = 500;

// The three texts of a line in logical order, as the list shows them.
struct KwicCells {
  QString before;
  QString hit;
  QString after;
};

// The part of a context before the hit that is drawn: its last `shown` units, with "…" in front
// when it was cut; the part of a context after the hit (and of a hit): its first `shown` units,
// with "…" at the end. A cut never separates a combining mark from its base or the halves of a
// surrogate pair, so a cut text may be a few units longer than `shown`.
QString shownBefore(const QString& before, qsizetype shown = kShownContext);
QString shownAfter(const QString& after, qsizetype shown = kShownContext);

// The direction in which a list of lines reads when its hits decide: right to left when more than
// half of the hits start (at their first strong character) in a right-to-left script.
Qt::LayoutDirection directionOfHits(const std::vector<QString>& hits);

// The widths of the columns of a list of lines, in pixels: the widest context before the hit, and
// the widest hit with its context after it.
struct KwicColumns {
  qreal before = 0;
  qreal hitAndAfter = 0;
  qreal total() const { return before + hitAndAfter; }
};

// Where the text of each cell stands on the line: the part of its text that is drawn (a text wider
// than its column is cut at its outer end). Empty cells have an empty rectangle at their place.
struct KwicPlacement {
  QRectF before;
  QRectF hit;
  QRectF after;
};

class KwicLine {
 public:
  // Lays out the shown parts of the cells; the hit in hitFont, the contexts in font.
  KwicLine(const KwicCells& cells, const QFont& font, const QFont& hitFont,
           Qt::LayoutDirection direction);
  ~KwicLine();
  KwicLine(const KwicLine&) = delete;
  KwicLine& operator=(const KwicLine&) = delete;

  // The texts as drawn (shownBefore, shownAfter).
  QString beforeText() const;
  QString hitText() const;
  QString afterText() const;

  // The widths of the laid-out cells, trailing spaces included.
  qreal beforeWidth() const;
  qreal hitWidth() const;
  qreal afterWidth() const;

  // The cells on a line drawn in `box` with the given columns: the line starts at the edge of the
  // box it reads from (the left edge for a line read left to right, the right edge otherwise), the
  // hit `columns.before` pixels from there; the context before ends at the hit, the context after
  // starts at its other end and is cut at the box's edge.
  KwicPlacement place(const QRectF& box, const KwicColumns& columns) const;

  // Draws the cells where place() puts them, in the painter's pen.
  void draw(QPainter& painter, const QRectF& box, const KwicColumns& columns) const;

 private:
  struct Cell;
  std::unique_ptr<Cell> before_;
  std::unique_ptr<Cell> hit_;
  std::unique_ptr<Cell> after_;
  Qt::LayoutDirection direction_;
};

// The columns that fit every line of cells given, laid out as KwicLine does.
KwicColumns measureColumns(const std::vector<KwicCells>& lines, const QFont& font,
                           const QFont& hitFont, Qt::LayoutDirection direction);

}  // namespace quillory
