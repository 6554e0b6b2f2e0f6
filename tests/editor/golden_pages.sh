#!/bin/sh
# Pages of ikdoc-built documents drawn by ikview, compared pixel for pixel by ImageMagick with reviewed
# pictures kept in golden/. A page that differs is kept in the output folder beside a picture of the
# difference.   golden_pages.sh BIN_FOLDER SOURCE_FOLDER OUTPUT_FOLDER
set -u
bin=$1 source=$2 out=$3
rm -rf "$out" && mkdir -p "$out" || exit 1
cd "$out" || exit 1
"$bin/ikdoc" build "$source/fixtures/objects.txt" OBJECTS.IKD || exit 1
"$bin/ikdoc" build "$source/../fixtures/documents/newsletter.txt" NEWS.IKD || exit 1
failed=0
check() {
  name=$1 document=$2
  shift 2
  if ! "$bin/ikview" "$document" "$@" --out "$name.png"; then
    echo "$name: ikview failed"
    failed=1
    return
  fi
  differing=$(compare -metric AE "$name.png" "$source/golden/$name.png" "$name-difference.png" 2>&1)
  if [ "$differing" != "0" ]; then
    echo "$name: $differing pixels differ from golden/$name.png (see $out/$name-difference.png)"
    failed=1
  fi
}
check objects-actual OBJECTS.IKD --scale 0
check objects-enlarged OBJECTS.IKD --scale 1
check objects-condensed OBJECTS.IKD --scale 2
check objects-condensed-mono OBJECTS.IKD --scale 2 --mono
check newsletter-1 NEWS.IKD --page 1 --scale 0
check newsletter-2-condensed NEWS.IKD --page 2 --scale 2
exit $failed
