#pragma once
// Exchanges two adjacent blocks of bytes in place: p[0..a) and p[a..a+b)
// become p[a..a+b) followed by p[0..a). Every byte moves once along its
// cycle, with one byte of temporary storage. Answers 0 and changes nothing
// when a or b is not positive, else 1.
int RotateBytes(char* p, int a, int b);
