#!/usr/bin/env python3
"""Checks the shipped sample bundle: the user document's layout and loans, and that every picture
the document and the screens ask for is in the image catalogue with the expected size.

    python3 tools/assets/check_bundle.py [RESOURCES_DIR]

Prints one line per problem and exits 1 when there is any; prints a summary and exits 0 otherwise.
"""

import json
import re
import struct
import sys
from collections import Counter
from pathlib import Path

SIGNED_IN_USER = 123
ITEM_KEYS = {"item_id": int, "name": str, "owner": int, "borrowed": bool, "borrowed_by": int,
             "image": str, "color": str, "size": str, "price": (int, float), "category": str,
             "distance": str}
USER_KEYS = {"user_ID": int, "profPic": str, "owner": str, "distance": str, "borrowed": list,
             "closet": list}
SIZES = {"XS", "S", "M", "L", "XL"}
BROWSE_CATEGORIES = {"shirt", "pant", "skirt", "shorts", "dress"}
DISTANCE = re.compile(r"^\d+(\.\d+)? mi$")

# Pictures the screens ask for by a fixed name, with their pixel size.
FIXED_PICTURES = {
    "downarrow3": (48, 64),
    "jeanJacketFlash": (750, 1000),
    "jeanJacketFinal": (750, 1000),
    "images/wren": (400, 400),
    "tab_browse": (96, 96), "tab_browse_selected": (96, 96),
    "tab_closet": (96, 96), "tab_closet_selected": (96, 96),
    "tab_news": (96, 96), "tab_news_selected": (96, 96),
    "logo": (512, 512),
    "upload": (128, 128),
    "settings": (96, 96),
}
TRANSPARENT = {"downarrow3", "logo", "upload", "settings"} | {
    name for name in FIXED_PICTURES if name.startswith("tab_")}
ITEM_PICTURE_SIZE = (600, 780)
PROFILE_PICTURE_SIZE = (400, 400)
MAX_CATALOGUE_BYTES = 5 * 1024 * 1024
MAX_PHOTO_BYTES = 200 * 1024


class Report:
    def __init__(self):
        self.problems: list[str] = []

    def fail(self, message: str):
        self.problems.append(message)

    def expect(self, condition: bool, message: str):
        if not condition:
            self.fail(message)


def png_header(path: Path):
    """(width, height, has_alpha) from a PNG's IHDR chunk, or None when it is not a PNG."""
    data = path.read_bytes()[:33]
    if len(data) < 33 or data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    width, height, _depth, colour_type = struct.unpack(">IIBB", data[16:26])
    return width, height, colour_type in (4, 6)


def check_item(report: Report, where: str, item):
    if not isinstance(item, dict):
        report.fail(f"{where}: not an object")
        return False
    for key, kind in ITEM_KEYS.items():
        value = item.get(key)
        # bool is an int in Python; keep "borrowed": 1 and "price": true out.
        if key not in item or not isinstance(value, kind) or (kind is not bool and isinstance(value, bool)):
            report.fail(f"{where}: \"{key}\" missing or of the wrong kind")
            return False
    report.expect(item["size"] in SIZES, f"{where}: size {item['size']!r}")
    report.expect(3 <= item["price"] <= 25, f"{where}: price {item['price']} outside 3..25")
    report.expect(DISTANCE.match(item["distance"]) is not None, f"{where}: distance {item['distance']!r}")
    if item["borrowed"]:
        report.expect(item["borrowed_by"] != item["owner"], f"{where}: lent to its own owner")
    else:
        report.expect(item["borrowed_by"] == 0, f"{where}: not lent but borrowed_by is set")
    return True


def check_document(report: Report, resources: Path):
    try:
        users = json.loads((resources / "search.json").read_text(encoding="utf-8"))
    except (OSError, ValueError) as error:
        report.fail(f"search.json: {error}")
        return [], []
    if not isinstance(users, list):
        report.fail("search.json: the top level is not an array")
        return [], []

    closet_items, borrowed_entries = [], []
    for index, user in enumerate(users):
        where = f"user {index + 1}"
        if not isinstance(user, dict) or any(
                not isinstance(user.get(key), kind) or isinstance(user.get(key), bool)
                for key, kind in USER_KEYS.items()):
            report.fail(f"{where}: missing or mistyped user keys")
            continue
        where = f"user {user['user_ID']}"
        for position, item in enumerate(user["closet"]):
            if check_item(report, f"{where} closet item {position + 1}", item):
                report.expect(item["owner"] == user["user_ID"], f"{where}: holds item {item['item_id']} "
                              f"owned by {item['owner']}")
                closet_items.append(item)
        for position, item in enumerate(user["borrowed"]):
            if check_item(report, f"{where} borrowed item {position + 1}", item):
                report.expect(item["borrowed"] and item["borrowed_by"] == user["user_ID"],
                              f"{where}: borrowed item {item['item_id']} is not marked as lent to them")
                borrowed_entries.append((user["user_ID"], item))

    ids = Counter(item["item_id"] for item in closet_items)
    for item_id, count in ids.items():
        report.expect(count == 1, f"item id {item_id} used {count} times")
    user_ids = Counter(user.get("user_ID") for user in users if isinstance(user, dict))
    report.expect(len(users) >= 8, f"{len(users)} users, want at least 8")
    report.expect(len(closet_items) >= 40, f"{len(closet_items)} items, want at least 40")
    report.expect(all(count == 1 for count in user_ids.values()), "a user_ID appears twice")

    # Every lent closet item has exactly one exact copy in its borrower's list, and nothing else is there.
    closet_by_id = {item["item_id"]: item for item in closet_items}
    for item in closet_items:
        if item["borrowed"]:
            copies = [entry for holder, entry in borrowed_entries
                      if holder == item["borrowed_by"] and entry["item_id"] == item["item_id"]]
            report.expect(len(copies) == 1 and copies[0] == item,
                          f"item {item['item_id']}: borrower {item['borrowed_by']} lacks an exact copy")
    for holder, entry in borrowed_entries:
        report.expect(closet_by_id.get(entry["item_id"]) == entry,
                      f"user {holder}: borrowed item {entry['item_id']} differs from the closet item")

    me = [user for user in users if isinstance(user, dict) and user.get("user_ID") == SIGNED_IN_USER]
    if len(me) != 1:
        report.fail(f"user {SIGNED_IN_USER} appears {len(me)} times")
    else:
        closet = me[0]["closet"]
        report.expect(4 <= len(closet) <= 6, f"user {SIGNED_IN_USER} has {len(closet)} closet items")
        lenders = {entry["owner"] for holder, entry in borrowed_entries if holder == SIGNED_IN_USER}
        report.expect(len(lenders) >= 3, f"user {SIGNED_IN_USER} borrows from {len(lenders)} people")
        lent = [item for item in closet if isinstance(item, dict) and item.get("borrowed")]
        report.expect(len(lent) >= 2, f"user {SIGNED_IN_USER} lends {len(lent)} items")

    categories = {item["category"] for item in closet_items}
    report.expect(BROWSE_CATEGORIES <= categories, f"categories missing: {BROWSE_CATEGORIES - categories}")
    report.expect(len(categories - BROWSE_CATEGORIES) >= 1, "no category beyond the browse filter's")
    sizes = {item["size"] for item in closet_items}
    report.expect(sizes == SIZES, f"sizes missing: {SIZES - sizes}")
    return closet_items, users


def check_pictures(report: Report, resources: Path, items, users):
    assets = resources / "Assets"
    wanted = {name: size for name, size in FIXED_PICTURES.items()}
    for item in items:
        wanted[item["image"]] = ITEM_PICTURE_SIZE
    for user in users:
        if isinstance(user, dict) and isinstance(user.get("profPic"), str):
            wanted[user["profPic"]] = PROFILE_PICTURE_SIZE
    for name, size in sorted(wanted.items()):
        path = assets / f"{name}.png"
        if not path.is_file():
            report.fail(f"picture {name!r} missing ({path})")
            continue
        header = png_header(path)
        if header is None:
            report.fail(f"picture {name!r} is not a PNG")
            continue
        width, height, alpha = header
        report.expect((width, height) == size, f"picture {name!r} is {width}x{height}, want {size[0]}x{size[1]}")
        if name in TRANSPARENT:
            report.expect(alpha, f"picture {name!r} has no transparency")
    total = sum(path.stat().st_size for path in assets.rglob("*") if path.is_file())
    report.expect(total < MAX_CATALOGUE_BYTES, f"catalogue is {total} bytes")

    photos = sorted((resources / "SamplePhotos").glob("*.jpg"))
    report.expect(4 <= len(photos) <= 6, f"{len(photos)} sample photos, want 4 to 6")
    for photo in photos:
        data = photo.read_bytes()
        report.expect(data[:3] == b"\xff\xd8\xff", f"{photo.name} is not a JPEG")
        report.expect(len(data) < MAX_PHOTO_BYTES, f"{photo.name} is {len(data)} bytes")
    return len(wanted), total


def main() -> int:
    resources = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources"
    report = Report()
    items, users = check_document(report, resources)
    pictures, total = check_pictures(report, resources, items, users)
    try:
        report.expect((resources / "test2.json").read_text(encoding="utf-8") == "[]\n", "test2.json is not \"[]\"")
    except OSError as error:
        report.fail(f"test2.json: {error}")
    for problem in report.problems:
        print(problem)
    if report.problems:
        return 1
    print(f"{len(users)} users, {len(items)} items, {pictures} pictures ({total // 1024} KiB): bundle is sound")
    return 0


if __name__ == "__main__":
    sys.exit(main())
