#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <string>

#include "data/db_login.h"

class CBackgroundJob;
class QLabel;

// Shows in an editor who else has its row open ("小雨 正在编辑（自 14:05）"), from the site's
// presence table (CEditPresence). While the editor is open its line is renewed and the others'
// are read every CEditPresence::kRenewSeconds, over a connection of its own on a thread of its
// own; the interface never waits for it, and a server that does not answer only leaves the text
// as it was. When the editor closes, its line is removed the same way.
class CPresenceWatch : public QObject {
    Q_OBJECT
  public:
    CPresenceWatch(QLabel* label, std::u16string table, std::u16string key, CDbLogin login);
    ~CPresenceWatch() override;

    // The text the label shows (empty: nobody else).
    QString Text() const;

  private:
    struct State;

    void Renew();
    void Show(const QString& text);

    QPointer<QLabel> label_;
    std::shared_ptr<State> state_;
    std::shared_ptr<CBackgroundJob> job_;
    QTimer timer_;
};
