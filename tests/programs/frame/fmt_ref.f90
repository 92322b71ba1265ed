! Reference writer for the record-formatter test: writes values through
! gfortran's formatted output with layouts read at run time.
!
! Usage: fmt_ref CASES OUT
! CASES holds one case after the other:
!   I n        n integers, one per line, as 16 hexadecimal digits (bit pattern)
!   R n        n reals (binary64), one per line, as 16 hexadecimal digits
!   A n len    n texts, one per line, each the first LEN columns of its line
!   M id ni nr ni integers, then nr reals, in hexadecimal; id gives the item order:
!              1: r(1), then per k: i(k), r(4k-2..4k+1)
!              2: per k: i(k), r(k)
!              3: all integers, then all reals
!   Q n len    reading: n fields of LEN columns, one per line, each read as a
!              real (binary64) through the layout; written as the bits in 16
!              hexadecimal digits and 1 when the read failed, else 0
!   J n len    the same, read as a default (32-bit) integer
! followed in each case by one line holding the layout.  Each case's records
! are written to OUT followed by a line '@@'.
program fmt_ref
  implicit none
  integer, parameter :: maxn = 4096
  character(len=4096) :: line, layout, cases, out
  character(len=400) :: av(maxn)
  integer(8) :: iv(maxn), bits
  real(8) :: rv(maxn)
  character(len=1) :: kind
  integer :: n, i, k, j, ios, alen, id, ni, nr
  integer :: ival
  real(8) :: x

  call get_command_argument(1, cases)
  call get_command_argument(2, out)
  open(10, file=trim(cases), status='old', action='read')
  open(11, file=trim(out), status='replace', action='write')
  do
    read(10, '(A)', iostat=ios) line
    if (ios /= 0) exit
    kind = line(1:1)
    select case (kind)
    case ('I', 'R')
      read(line(2:), *) n
      do i = 1, n
        read(10, '(Z16)') bits
        iv(i) = bits
        rv(i) = transfer(bits, 1.0d0)
      end do
    case ('A')
      read(line(2:), *) n, alen
      do i = 1, n
        read(10, '(A)') av(i)
      end do
    case ('Q', 'J')
      read(line(2:), *) n, alen
      do i = 1, n
        read(10, '(A)') av(i)
      end do
    case ('M')
      read(line(2:), *) id, ni, nr
      do i = 1, ni
        read(10, '(Z16)') iv(i)
      end do
      do i = 1, nr
        read(10, '(Z16)') bits
        rv(i) = transfer(bits, 1.0d0)
      end do
    case default
      stop 'bad case kind'
    end select
    read(10, '(A)') layout
    select case (kind)
    case ('I')
      write(11, trim(layout)) (iv(i), i = 1, n)
    case ('R')
      write(11, trim(layout)) (rv(i), i = 1, n)
    case ('A')
      write(11, trim(layout)) (av(i)(1:alen), i = 1, n)
    case ('Q')
      do i = 1, n
        x = 0
        read(av(i)(1:alen), trim(layout), iostat=ios) x
        if (ios /= 0) x = 0
        write(11, '(Z16.16,1X,I1)') transfer(x, 1_8), merge(1, 0, ios /= 0)
      end do
    case ('J')
      do i = 1, n
        ival = 0
        read(av(i)(1:alen), trim(layout), iostat=ios) ival
        if (ios /= 0) ival = 0
        write(11, '(Z16.16,1X,I1)') int(ival, 8), merge(1, 0, ios /= 0)
      end do
    case ('M')
      select case (id)
      case (1)
        write(11, trim(layout)) rv(1), (iv(k), (rv(4*k-3+j), j = 1, 4), k = 1, ni)
      case (2)
        write(11, trim(layout)) (iv(k), rv(k), k = 1, ni)
      case (3)
        write(11, trim(layout)) (iv(k), k = 1, ni), (rv(k), k = 1, nr)
      end select
    end select
    write(11, '(A)') '@@'
  end do
  close(11)
end program fmt_ref
