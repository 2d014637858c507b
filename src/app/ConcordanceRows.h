// ConcordanceRows: the rows of the concordance list, one text per line of the store's last
// concordance, in its order, so that a row's position is its line's index in concListe. The rows
// are copies: they stay as they are when the store clears its results, until the next fill or
// clear.
#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <vector>

#include "corpus/Korpus.h"

namespace quillory {

// A concordance line as the list shows it. With mark: links, markL, the hit in capitals (full
// Unicode upper-casing, so "ß" becomes "SS"), markR and rechts; without: links, the hit and rechts
// as they are. Every line feed becomes one space; nothing else is changed.
QString concordanceRowText(const ConcLine& line, bool mark, const QString& markL,
                           const QString& markR);

class ConcordanceRows : public QAbstractListModel {
  Q_OBJECT

 public:
  // `heading` is the one column's heading.
  ConcordanceRows(const QString& heading, QObject* parent);

  void setLines(const std::vector<ConcLine>& lines, bool mark, const QString& markL,
                const QString& markR);
  void clear();
  const QStringList& rowTexts() const { return rows_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QString heading_;
  QStringList rows_;
};

}  // namespace quillory
