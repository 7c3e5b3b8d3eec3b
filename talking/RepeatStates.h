#pragma once
// The voice repeat machine's states, in their stored order.
enum class RepeatStates { Idle = 0, Listen = 1, Speak = 2, PlayAction = 3, Stop = 4 };
