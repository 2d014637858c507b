#include "app/ConcordanceRows.h"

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

}  // namespace

QString concordanceRowText(const ConcLine& line, bool mark, const QString& markL,
                           const QString& markR, int leftWidth) {
  const QString hit = QString::fromUtf8(line.treffer());
  QString row(leftPadding(line.links(), leftWidth), QLatin1Char(' '));
  row += QString::fromUtf8(line.links());
  if (mark)
    row += markL + hit.toUpper() + markR;
  else
    row += hit;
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

void ConcordanceRows::setLines(const std::vector<ConcLine>& lines, bool mark, const QString& markL,
                               const QString& markR, int leftWidth) {
  beginResetModel();
  lines_ = lines;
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

QString ConcordanceRows::longestRowText() const {
  if (lines_.empty()) return {};
  // Only a marked hit changes its length (capitals: "ß" becomes "SS"); hits repeat, so each
  // distinct one is measured once.
  std::unordered_map<std::string_view, qsizetype> markedHitSize;
  std::size_t longest = 0;
  qsizetype longestSize = -1;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ConcLine& line = lines_[i];
    qsizetype size =
        leftPadding(line.links(), leftWidth_) + utf16Size(line.links()) + utf16Size(line.rechts());
    if (mark_) {
      auto [known, added] = markedHitSize.try_emplace(line.treffer(), 0);
      if (added) known->second = QString::fromUtf8(line.treffer()).toUpper().size();
      size += markL_.size() + known->second + markR_.size();
    } else {
      size += utf16Size(line.treffer());
    }
    if (size > longestSize) {
      longest = i;
      longestSize = size;
    }
  }
  return rowText(static_cast<int>(longest));
}

int ConcordanceRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant ConcordanceRows::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  return rowText(index.row());
}

QVariant ConcordanceRows::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return heading_;
  return {};
}

}  // namespace quillory
