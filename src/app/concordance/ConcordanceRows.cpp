#include "app/concordance/ConcordanceRows.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "base/WhiteSpace.h"

namespace quillory {

namespace {

// The characters (code points) of well-formed UTF-8.
qsizetype characterCount(std::string_view utf8) {
  qsizetype characters = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  return characters;
}

// The spaces that pad a left context to leftWidth characters; none when it is as wide.
qsizetype leftPadding(std::string_view links, int leftWidth) {
  return std::max<qsizetype>(0, leftWidth - characterCount(links));
}

// Every white-space character of the text made one space, in place.
void showWhiteSpaceAsSpaces(QString& row) {
  for (qsizetype i = 0; i < row.size(); ++i) {
    const QChar unit = row.at(i);
    if (!unit.isSurrogate() && isWhiteSpace(unit.unicode())) row[i] = QLatin1Char(' ');
  }
}

// The text with every white-space character made one space.
QString withSpaces(QString text) {
  showWhiteSpaceAsSpaces(text);
  return text;
}

// The hit as a row shows it.
QString shownHit(const ConcLine& line, bool mark, const QString& markL, const QString& markR) {
  const QString hit = QString::fromUtf8(line.treffer());
  return mark ? markL + hit.toUpper() + markR : hit;
}

}  // namespace

QString concordanceRowText(const ConcLine& line, bool mark, const QString& markL,
                           const QString& markR, int leftWidth) {
  QString row(leftPadding(line.links(), leftWidth), QLatin1Char(' '));
  row += QString::fromUtf8(line.links());
  row += shownHit(line, mark, markL, markR);
  row += QString::fromUtf8(line.rechts());
  showWhiteSpaceAsSpaces(row);
  return row;
}

namespace {

// The UTF-16 units of well-formed UTF-8: one per character, two for one beyond U+FFFF.
qsizetype utf16Size(std::string_view utf8) {
  qsizetype units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

}  // namespace

ConcordanceRows::ConcordanceRows(const QString& heading, QObject* parent)
    : QAbstractListModel(parent), heading_(heading) {}

void ConcordanceRows::setLines(std::vector<ConcLine> lines, bool mark, const QString& markL,
                               const QString& markR, int leftWidth) {
  beginResetModel();
  lines_ = std::move(lines);
  mark_ = mark;
  markL_ = markL;
  markR_ = markR;
  leftWidth_ = leftWidth;
  endResetModel();
}

void ConcordanceRows::clear() {
  beginResetModel();
  lines_.clear();
  endResetModel();
}

QString ConcordanceRows::rowText(int row) const {
  return concordanceRowText(lines_[static_cast<std::size_t>(row)], mark_, markL_, markR_,
                            leftWidth_);
}

ConcordanceRows::LongestRows ConcordanceRows::longestRows() const {
  LongestRows longest;
  if (lines_.empty()) return longest;
  // Only a marked hit changes its length (capitals: "ß" becomes "SS"); hits repeat, so each
  // distinct one is measured once.
  std::unordered_map<std::string_view, qsizetype> markedHitSize;
  qsizetype beforeSize = -1;
  qsizetype hitSize = -1;
  qsizetype afterSize = -1;
  const auto keepLonger = [](int row, qsizetype size, int& longestRow, qsizetype& longestSize) {
    if (size <= longestSize) return;
    longestRow = row;
    longestSize = size;
  };
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ConcLine& line = lines_[i];
    const int row = static_cast<int>(i);
    qsizetype hit = utf16Size(line.treffer());
    if (mark_) {
      auto [known, added] = markedHitSize.try_emplace(line.treffer(), 0);
      if (added) known->second = QString::fromUtf8(line.treffer()).toUpper().size();
      hit = markL_.size() + known->second + markR_.size();
    }
    keepLonger(row, utf16Size(line.links()), longest.before, beforeSize);
    keepLonger(row, hit, longest.hit, hitSize);
    keepLonger(row, utf16Size(line.rechts()), longest.after, afterSize);
  }
  return longest;
}

int ConcordanceRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant ConcordanceRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return rowText(index.row());
    case BeforeRole:
      return withSpaces(QString::fromUtf8(line(index).links()));
    case HitRole:
      return withSpaces(shownHit(line(index), mark_, markL_, markR_));
    case AfterRole:
      return withSpaces(QString::fromUtf8(line(index).rechts()));
    default:
      return {};
  }
}

QVariant ConcordanceRows::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return heading_;
  return {};
}

}  // namespace quillory
