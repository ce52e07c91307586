/*
 * Builds an EdxException whose what() text is the UTF-8 form of its UTF-16 message.
 */
#include "platform/exceptions.h"

#include "platform/unicode_text.h"

namespace tabulora {

EdxException::EdxException(std::u16string message)
    : std::runtime_error(Utf16ToUtf8(message)), FMessage(std::move(message)) {}

} // namespace tabulora
