/*
 * Stamps events that lack a time and hands them to the input queue, dropping them while none is
 * claimed.
 */
#include "user/input.h"

#include "user/message_queue.h"

namespace tivvel::user {

void PostInput(kernel::InputEvent event) {
  if (!event.time) event.time = GetTickCount();
  if (user::MessageQueue* queue = user::MessageQueue::InputQueue()) queue->PostInput(event);
}

}  // namespace tivvel::user
