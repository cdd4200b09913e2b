/*
 * Turns session status changes into one Lost signal when the connection drops and one Back when it
 * reconnects; lost_ keeps repeated failures from announcing again.
 */
#include "view/ConnectionNews.h"

ConnectionNews::ConnectionNews(RadioSession &session, QObject *parent)
    : QObject(parent), session_(session) {
    connect(&session_, &RadioSession::StatusChanged, this, &ConnectionNews::OnStatus);
}

void ConnectionNews::OnStatus() {
    const RadioSession::State state = session_.status().state;
    // Connected without an earlier Lost stays silent, so the first connection is never announced
    // as Back.
    if (state == RadioSession::State::Lost && !lost_) {
        lost_ = true;
        emit Lost();
    } else if (state == RadioSession::State::Connected && lost_) {
        lost_ = false;
        emit Back();
    }
}
