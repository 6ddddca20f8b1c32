#pragma once
// How the heap is kept (heap_pages.cpp).

// Called once, before the toolkit starts: blocks of up to 32 MB come from
// the heap and stay with the program when freed, and the heap's first 64 MB
// are backed by huge pages where the system offers them. False when the
// allocator refused a setting, or under a sanitizer, whose allocator keeps
// its own heap.
bool keep_pictures_in_a_huge_page_heap();
