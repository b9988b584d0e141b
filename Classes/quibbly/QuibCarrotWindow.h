// QuibCarrotWindow: the carrot window that the home screen and the carrot
// shop both open, built once for both owners.
#pragma once

class QuibCarrotWindow {};
