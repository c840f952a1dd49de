# Type hints of the package kestrovane; the docstrings are in the module.
import os
from typing import Any, Callable, ClassVar, Iterable, Iterator, Literal, Sequence, overload

from _typeshed import structseq
from typing_extensions import final

import numpy as np
import numpy.typing as npt

_Real = float | int | np.floating[Any]
_LawLike = Law | str
_Path = str | bytes | os.PathLike[str] | os.PathLike[bytes]

# A real read as numpy.longdouble and set from any real number.
class _Extended:
    @overload
    def __get__(self, instance: None, owner: type[GravonSet]) -> _Extended: ...
    @overload
    def __get__(self, instance: GravonSet, owner: type[GravonSet]) -> np.longdouble: ...
    def __set__(self, instance: GravonSet, value: _Real) -> None: ...

class Law:
    E: ClassVar[Law]
    P: ClassVar[Law]
    SE: ClassVar[Law]
    SP: ClassVar[Law]
    zero: ClassVar[Law]
    __members__: ClassVar[dict[str, Law]]
    def __init__(self, value: int) -> None: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class FloatingPointFault(ArithmeticError):
    passes_done: int
    set: GravonSet
    trace: Trace

@final
class Trace(structseq[Any], tuple[npt.NDArray[np.longdouble], npt.NDArray[np.int64]]):
    __match_args__: ClassVar[tuple[str, str]]
    @property
    def frames(self) -> npt.NDArray[np.longdouble]: ...
    @property
    def passes(self) -> npt.NDArray[np.int64]: ...
    @property
    def present(self) -> npt.NDArray[np.bool_]: ...

class GravonSet:
    def __init__(self) -> None: ...
    @staticmethod
    def load(path: _Path) -> GravonSet: ...
    @staticmethod
    def from_bytes(data: bytes | bytearray | memoryview) -> GravonSet: ...
    def save(self, path: _Path) -> None: ...
    def to_bytes(self) -> bytes: ...
    def copy(self) -> GravonSet: ...
    def __copy__(self) -> GravonSet: ...
    def __deepcopy__(self, memo: Any) -> GravonSet: ...
    a: npt.NDArray[np.longdouble]
    b: npt.NDArray[np.longdouble]
    x: npt.NDArray[np.longdouble]
    y: npt.NDArray[np.longdouble]
    z: npt.NDArray[np.longdouble]
    v: npt.NDArray[np.longdouble]
    u: npt.NDArray[np.longdouble]
    w: npt.NDArray[np.longdouble]
    present: npt.NDArray[np.bool_]
    dt: _Extended
    ann_distance: _Extended
    ann_enabled: bool
    @property
    def time_count(self) -> int: ...
    def run(
        self,
        law: _LawLike,
        passes: int,
        dt: _Real | None = None,
        *,
        archive: _Path | None = None,
        every: int = 1,
        callback: Callable[[GravonSet, int], bool | None] | None = None,
        progress: bool = False,
        threads: int | None = None,
        film: _Path | None = None,
        fps: _Real | None = None,
        size: tuple[int, int] | None = None,
        turn: tuple[_Real, _Real, _Real] | None = None,
        zoom: _Real | None = None,
        numbers: bool | None = None,
        trails: bool | None = None,
    ) -> None: ...
    def trace(
        self,
        law: _LawLike,
        passes: int,
        every: int = 1,
        dt: _Real | None = None,
        *,
        threads: int | None = None,
    ) -> Trace: ...
    def listing(self, mode: str = "positions") -> str: ...
    def picture(
        self,
        size: tuple[int, int] = (604, 203),
        turn: tuple[_Real, _Real, _Real] = (0, 0, 0),
        zoom: _Real = 120,
        numbers: bool = False,
    ) -> bytes: ...
    def _repr_png_(self) -> bytes | None: ...

class Archive:
    def __init__(self, path: _Path) -> None: ...
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> GravonSet: ...
    @overload
    def __getitem__(self, index: slice) -> list[GravonSet]: ...
    def __iter__(self) -> Iterator[GravonSet]: ...
    @property
    def passes(self) -> npt.NDArray[np.int64]: ...
    @property
    def law(self) -> Law: ...
    @property
    def torn(self) -> bool: ...
    def close(self) -> None: ...
    def __enter__(self) -> Archive: ...
    def __exit__(self, type: Any, value: Any, traceback: Any) -> None: ...
    def __reduce__(self) -> tuple[type[Archive], tuple[_Path]]: ...

def format_number(x: _Real) -> str: ...
_Result = GravonSet | FloatingPointFault | OSError

def film(
    gravon_set: GravonSet,
    path: _Path,
    law: _LawLike,
    passes: int,
    *,
    dt: _Real | None = None,
    archive: _Path | None = None,
    every: int = 1,
    callback: Callable[[GravonSet, int], bool | None] | None = None,
    progress: bool = False,
    threads: int | None = None,
    fps: _Real | None = None,
    size: tuple[int, int] | None = None,
    turn: tuple[_Real, _Real, _Real] | None = None,
    zoom: _Real | None = None,
    numbers: bool | None = None,
    trails: bool | None = None,
) -> GravonSet: ...
@overload
def sweep(
    sets: Iterable[GravonSet | _Path],
    law: _LawLike | Sequence[_LawLike],
    passes: int | Sequence[int],
    dt: _Real | None | Sequence[_Real | None] = None,
    client: Any = None,
    *,
    errors: Literal["raise", "return"] = "raise",
    as_completed: Literal[False] = False,
    progress: bool = False,
) -> list[_Result]: ...
@overload
def sweep(
    sets: Iterable[GravonSet | _Path],
    law: _LawLike | Sequence[_LawLike],
    passes: int | Sequence[int],
    dt: _Real | None | Sequence[_Real | None] = None,
    client: Any = None,
    *,
    errors: Literal["raise", "return"] = "raise",
    as_completed: Literal[True],
    progress: bool = False,
) -> Iterator[tuple[int, _Result]]: ...
