#pragma once

#include <QImage>
#include <QString>

#include <vector>

// A QR code of text (an address for a phone's camera), by libqrencode: its modules, dark
// true, row by row, without the quiet zone; empty when the text does not fit a code.
std::vector<std::vector<bool>> QrModules(const QString& text);

// The code as a picture, module pixels a module, with the four-module quiet zone readers need.
QImage QrImage(const QString& text, int module = 6);
