// The pattern places of a vector by comparing its bytes with each pair's
// and quad's. Not a header of its own: chunk_maps.cc includes it before
// the kernel (chunk_kernel.h) into the namespace of a vector form that has
// no table lookup, where Vector and its operations are the form's.

// The places where a pair or quad starts: first holds the bytes, second,
// third and fourth the bytes one, two and three further on. Inlined, so
// that its compares are shared with the rest of the map.
[[gnu::always_inline]] inline Vector PlacesOf(Vector first, Vector second, Vector third,
                                              Vector fourth) {
  first = Folded(first);
  second = Folded(second);
  third = Folded(third);
  fourth = Folded(fourth);
  Vector found = None();
  for (BytePair pair : kPlacePairs) {
    found = Or(found,
               And(Equal(first, FoldedCase(pair.first)), Equal(second, FoldedCase(pair.second))));
  }
  for (const ByteQuad& quad : kPlaceQuads) {
    found =
        Or(found, And(And(Equal(first, FoldedCase(quad[0])), Equal(second, FoldedCase(quad[1]))),
                      And(Equal(third, FoldedCase(quad[2])), Equal(fourth, FoldedCase(quad[3])))));
  }
  return found;
}
