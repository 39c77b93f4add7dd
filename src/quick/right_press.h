#pragma once
// The quick-set page's buttons answer a left click themselves; a right press on one opens the
// editor of its value instead, and never clicks it.

#include <functional>

class QObject;
class QPushButton;

// Runs `onPress` when `button` gets a right press while enabled; the press goes no further, enabled
// or not. The watch ends with `owner`.
void watchRightPress(QPushButton *button, QObject *owner, std::function<void()> onPress);
