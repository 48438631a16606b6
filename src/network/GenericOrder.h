#pragma once
// Marks the order documents that travel through the generic order endpoints, whose answer is a
// GenericOrderResponse.
struct GenericOrder {};
