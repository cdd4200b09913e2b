// The radio's connection as news for those who cannot see the status bar: told once when it is
// lost and once when it is back, however often the session tries and fails between.
#pragma once

#include <QObject>

#include "radio/RadioSession.h"

class ConnectionNews : public QObject {
    Q_OBJECT

public:
    explicit ConnectionNews(RadioSession &session, QObject *parent = nullptr);

Q_SIGNALS:
    void Lost();
    void Back();

private:
    void OnStatus();

    RadioSession &session_;
    bool lost_ = false;
};
