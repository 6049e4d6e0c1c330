#pragma once

#include <QByteArray>

// The two pages the live server serves, built into the program: no file of the disk is
// ever read to answer a request.
//
// The board page shows the pictures the server pushes over its socket, over a transparent
// background, at the size of the browser source; it draws nothing itself. The scoring page is
// a touch pad for a phone: the darts of the pad as buttons, the state of the match as the
// server pushes it, and the pairing code from the address's fragment (#123456), which the
// page sends with every dart. Without a code it shows the match and enters nothing.
QByteArray BoardPage();
QByteArray ScorePage();
