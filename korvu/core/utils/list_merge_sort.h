// The stable bottom-up merge sort shared by Olist and Slist: it relinks the
// nodes of a singly linked chain without allocating. Included only by their
// implementation files.
#ifndef KORVU_CORE_UTILS_LIST_MERGE_SORT_H
#define KORVU_CORE_UTILS_LIST_MERGE_SORT_H

// Node must have `element` and `next` fields. Runs start at length 1 and
// double after each pass; the head of the second run is taken only when it
// compares strictly smaller, so equal elements keep their order. Returns the
// new head; *tail receives the last node.
template <typename Node, typename Cmp>
Node* list_merge_sort(Node* head, Cmp cmp, void* arg, Node** tail) {
  if (head == nullptr) {
    *tail = nullptr;
    return nullptr;
  }
  for (long run = 1;; run *= 2) {
    Node* p = head;
    Node* merged_head = nullptr;
    Node* merged_tail = nullptr;
    long merges = 0;
    while (p != nullptr) {
      ++merges;
      Node* q = p;
      long psize = 0;
      for (long i = 0; i < run && q != nullptr; ++i, q = q->next) ++psize;
      long qsize = run;
      while (psize > 0 || (qsize > 0 && q != nullptr)) {
        Node* e;
        if (psize == 0) {
          e = q;
          q = q->next;
          --qsize;
        } else if (qsize == 0 || q == nullptr || cmp(p->element, q->element, arg) <= 0) {
          e = p;
          p = p->next;
          --psize;
        } else {
          e = q;
          q = q->next;
          --qsize;
        }
        if (merged_tail != nullptr) {
          merged_tail->next = e;
        } else {
          merged_head = e;
        }
        merged_tail = e;
      }
      p = q;
    }
    merged_tail->next = nullptr;
    head = merged_head;
    if (merges <= 1) {
      *tail = merged_tail;
      return head;
    }
  }
}

#endif
