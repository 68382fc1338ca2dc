// The messenger's windows: the message list, the address book and picker, the editors and the
// read window. Private to services.
#pragma once

#include <cstdint>
#include <string_view>

class Gump;

// The send window filled in with the given values, parented by the message list window when one
// is open; null when it cannot open.
Gump* OpenSendMessageWindow(bool recipientPicker, std::u16string_view recipientAddress,
                            std::u16string_view recipientName, bool accountName, bool editableSubject,
                            std::u16string_view subject, bool editableBody, std::u16string_view body,
                            std::u16string_view title);
